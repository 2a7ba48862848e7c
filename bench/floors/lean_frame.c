// phys.c's lean renderer as a function, for benchmarks that measure a
// research frame against it in the same run: float buffer, separable
// Gaussian dots from a normal-CDF table, one pass of envelope and
// conversion to bytes.
#include "lean_frame.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifndef M_PI
#define M_PI 3.14159265358979323846
#endif

static float cdf_tab[4097];
// The table samples the normal CDF from -8 to 8 sigma at 256 steps per sigma; t=0 gives p=2048,
// which is 0.5, and values beyond 8 sigma clamp to 0 or 1.
static float cdf(float t) {  // t in sigmas; table over -8..8, 256 per unit, linear
  float p = (t + 8.0f) * 256.0f;
  if (p <= 0) return 0;
  if (p >= 4096) return 1;
  int i = (int)p;
  float f = p - i;
  return cdf_tab[i] + f * (cdf_tab[i + 1] - cdf_tab[i]);
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

static int cmp_y(const void* a, const void* b) {
  const float ya = ((const float*)a)[1], yb = ((const float*)b)[1];
  return ya < yb ? -1 : ya > yb;
}

// The buffers persist across calls and are replaced only when a larger canvas is asked for; env is
// a fixed pattern k%7/7, in 0 to 6/7.
double LeanFrameSeconds(int W, int H, int D, int size, int row_order) {
  static size_t capacity = 0;
  static uint8_t* pic;
  static float *acc, *env;
  static int table_made;
  const size_t n = (size_t)W * H;
  if (n > capacity) {
    free(pic);
    free(acc);
    free(env);
    pic = malloc(n);
    acc = malloc(n * 4);
    env = malloc(n * 4);
    for (size_t k = 0; k < n; ++k) env[k] = (float)(k % 7) / 7.0f;
    capacity = n;
  }
  if (!table_made) {
    for (int i = 0; i <= 4096; ++i) cdf_tab[i] = 0.5f * erfcf(-((i / 256.0f) - 8.0f) / (float)M_SQRT2);
    table_made = 1;
  }
  // With sigma = size/sqrt(2π), 2πσ² equals size², so a dot holds as much as a square of that
  // side. For size 4, sigma is about 1.60, reach 6.38 and span 14.
  const double sigma = size / sqrt(2 * M_PI), reach = 4 * sigma;
  const int span = (int)ceil(2 * reach) + 1;
  float* dots = malloc(sizeof(float) * 3 * (size_t)D);
  // A fixed seed gives the same dots on every call of the same size.
  srand(1);
  for (int d = 0; d < D; ++d) {
    dots[3 * d] = (float)(rand() / (double)RAND_MAX * W);
    dots[3 * d + 1] = (float)(rand() / (double)RAND_MAX * H);
    dots[3 * d + 2] = rand() & 1 ? -127.0f : 127.0f;
  }
  if (row_order) qsort(dots, (size_t)D, sizeof(float) * 3, cmp_y);
  float ax[1024], ay[1024];
  const float inv = (float)(1.0 / sigma);
  // Only the drawing and the conversion are timed.
  const double t0 = now();
  memset(acc, 0, n * 4);
  for (int d = 0; d < D; ++d) {
    const float x = dots[3 * d], y = dots[3 * d + 1], c = dots[3 * d + 2];
    int i0 = (int)floor(x - reach), j0 = (int)floor(y - reach);
    int i1 = i0 + span, j1 = j0 + span;
    if (i0 < 0) i0 = 0;
    if (j0 < 0) j0 = 0;
    if (i1 > W) i1 = W;
    if (j1 > H) j1 = H;
    if (i0 >= i1 || j0 >= j1) continue;
    // Each pixel's weight is the CDF difference across its edges, the exact share of the Gaussian
    // in it; keeping prev evaluates each edge once.
    float prev = cdf((i0 - x) * inv);
    for (int i = i0; i < i1; ++i) {
      const float next = cdf((i + 1 - x) * inv);
      ax[i - i0] = next - prev;
      prev = next;
    }
    prev = cdf((j0 - y) * inv);
    for (int j = j0; j < j1; ++j) {
      const float next = cdf((j + 1 - y) * inv);
      ay[j - j0] = (next - prev) * c * (float)(2 * M_PI * sigma * sigma);
      prev = next;
    }
    for (int j = j0; j < j1; ++j) {
      float* row = acc + (size_t)j * W;
      const float a = ay[j - j0];
      for (int i = i0; i < i1; ++i) row[i] += a * ax[i - i0];
    }
  }
  // Clamped to 0..255 and rounded by adding 0.5 before the cast.
  for (size_t k = 0; k < n; ++k) {
    float v = 128.0f + acc[k] * env[k];
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    pic[k] = (uint8_t)(v + 0.5f);
  }
  const double t1 = now();
  free(dots);
  volatile uint8_t sink = pic[n / 2];
  (void)sink;
  return t1 - t0;
}
