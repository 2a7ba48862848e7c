// Minimal floor writer: decodes one Vorlane PNG (or BMP) and writes its pixels N times,
// with the same PNG settings Vorlane uses (filter NONE, level 1, mem_level 9, 64 KiB
// buffer, strategy given), its iTXt chunks spliced in before IEND as Vorlane does, each
// file written to a temporary name, optionally fsync'ed, renamed. Output is byte-identical
// to the input file (checked by the caller with cmp).
//   floor png IN.png OUTDIR N JOBS huff|rle [fsync]
//   floor bmp IN.bmp OUTDIR N JOBS - [fsync]
#include <fcntl.h>
#include <png.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

static int W, H, bitdepth;
static uint8_t *grey;          // W*H, 0..255
static uint8_t *text_chunks;   // raw iTXt chunks (length, type, data, crc)
static size_t text_len;
static uint8_t bmp_header[54];
static int strategy, do_fsync, is_bmp, N, JOBS;
static const char *outdir;

static uint8_t *read_file(const char *p, size_t *n) {
  FILE *f = fopen(p, "rb");
  if (!f) { perror(p); exit(1); }
  fseek(f, 0, SEEK_END); *n = ftell(f); fseek(f, 0, SEEK_SET);
  uint8_t *b = malloc(*n);
  if (fread(b, 1, *n, f) != *n) exit(1);
  fclose(f);
  return b;
}
static uint32_t be32(const uint8_t *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The 8-byte PNG signature is skipped, then each chunk takes len + 12 bytes (4 length, 4 type,
// data, 4 CRC); every iTXt chunk is copied whole so it can be spliced into each output unchanged.
// The buffer is sized to the whole file, which bounds the total of any chunks inside it.
static void decode_png(const char *path) {
  size_t n; uint8_t *b = read_file(path, &n);
  // collect iTXt chunks as raw bytes
  text_chunks = malloc(n); text_len = 0;
  for (size_t o = 8; o + 12 <= n;) {
    uint32_t len = be32(b + o);
    if (!memcmp(b + o + 4, "iTXt", 4)) { memcpy(text_chunks + text_len, b + o, len + 12); text_len += len + 12; }
    o += len + 12;
  }
  png_image img; memset(&img, 0, sizeof img); img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, b, n)) { fprintf(stderr, "%s\n", img.message); exit(1); }
  // Asking for PNG_FORMAT_GRAY makes libpng deliver one byte per pixel, which fits the W*H buffer;
  // row stride 0 means rows of exactly W bytes.
  img.format = PNG_FORMAT_GRAY;
  W = img.width; H = img.height;
  grey = malloc((size_t)W * H);
  // read IHDR bit depth
  bitdepth = b[8 + 8 + 8];
  if (!png_image_finish_read(&img, NULL, grey, 0, NULL)) { fprintf(stderr, "%s\n", img.message); exit(1); }
  free(b);
}

// Width and height sit at offsets 18 and 22 of the 54-byte header. Rows are 4 bytes per pixel and
// stored bottom-up, so output row y comes from stored row H-1-y, and the first byte of each pixel
// is kept as its grey.
static void decode_bmp(const char *path) {
  size_t n; uint8_t *b = read_file(path, &n);
  memcpy(bmp_header, b, 54);
  W = *(int32_t *)(b + 18); H = *(int32_t *)(b + 22);
  grey = malloc((size_t)W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) grey[(size_t)y * W + x] = b[54 + ((size_t)(H - 1 - y) * W + x) * 4];
  free(b);
}

struct buf { uint8_t *p; size_t n, cap; };
static void on_write(png_structp png, png_bytep d, png_size_t s) {
  struct buf *b = png_get_io_ptr(png);
  // Capacity grows to twice what is needed, so a run of small writes copies the buffer only a few
  // times; for example n=100, s=50, cap=120 gives cap 300.
  if (b->n + s > b->cap) { b->cap = (b->n + s) * 2; b->p = realloc(b->p, b->cap); }
  memcpy(b->p + b->n, d, s); b->n += s;
}
static void on_flush(png_structp png) { (void)png; }

static void encode_png(uint8_t *rows, size_t stride, png_bytep *rp, struct buf *out) {
  out->n = 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp to this point, which ends the process with status 2.
  if (setjmp(png_jmpbuf(png))) exit(2);
  png_set_write_fn(png, out, on_write, on_flush);
  png_set_IHDR(png, info, W, H, bitdepth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_strategy(png, strategy);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_compression_mem_level(png, 9);
  png_set_compression_buffer_size(png, 1u << 16);
  png_write_info(png, info);
  for (int y = 0; y < H; ++y) rp[y] = rows + (size_t)y * stride;
  png_write_image(png, rp);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // splice the text chunks before IEND (the last 12 bytes)
  if (out->n + text_len > out->cap) { out->cap = out->n + text_len; out->p = realloc(out->p, out->cap); }
  memmove(out->p + out->n - 12 + text_len, out->p + out->n - 12, 12);
  memcpy(out->p + out->n - 12, text_chunks, text_len);
  out->n += text_len;
}

// The file is written under a hidden temporary name and then renamed, so the final name appears
// only with its whole content.
static void put_file(int k, const uint8_t *d, size_t n) {
  char tmp[4096], name[4096];
  snprintf(name, sizeof name, "%s/%d.%s", outdir, k, is_bmp ? "bmp" : "png");
  snprintf(tmp, sizeof tmp, "%s/.%d.tmp", outdir, k);
  int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, d, n) != (ssize_t)n) { perror(tmp); exit(1); }
  if (do_fsync) fsync(fd);
  close(fd);
  rename(tmp, name);
}

static void *worker(void *arg) {
  long j = (long)arg;
  size_t stride = bitdepth == 1 ? (size_t)(W + 7) / 8 : (size_t)W;
  uint8_t *rows = malloc(stride * H);
  png_bytep *rp = malloc(sizeof(png_bytep) * H);
  struct buf out = {0};
  uint8_t *bmp = is_bmp ? malloc(54 + (size_t)W * H * 4) : NULL;
  // Thread j writes files j, j+JOBS, j+2*JOBS and so on, so each index below N is written once;
  // with JOBS=2, thread 0 writes 0, 2, 4 and thread 1 writes 1, 3, 5. The globals are only read
  // here and each thread has its own buffers.
  for (int k = (int)j; k < N; k += JOBS) {
    if (is_bmp) {
      memcpy(bmp, bmp_header, 54);
      uint32_t *px = (uint32_t *)(bmp + 54);
      for (int y = 0; y < H; ++y) {
        const uint8_t *g = grey + (size_t)(H - 1 - y) * W;
        uint32_t *d = px + (size_t)y * W;
        // Multiplying by 0x010101 copies the grey into three colour bytes and leaves the fourth at
        // 0; rows go back to bottom-up order.
        for (int x = 0; x < W; ++x) d[x] = g[x] * 0x010101u;
      }
      put_file(k, bmp, 54 + (size_t)W * H * 4);
      continue;
    }
    // pack (each picture, as any writer must)
    if (bitdepth == 1) {
      for (int y = 0; y < H; ++y) {
        const uint8_t *g = grey + (size_t)y * W;
        uint8_t *d = rows + (size_t)y * stride;
        size_t whole = (size_t)W / 8, i;
        for (i = 0; i < whole; ++i) {
          const uint8_t *q = g + i * 8;
          d[i] = (q[0] & 0x80) | (q[1] >> 7) << 6 | (q[2] >> 7) << 5 | (q[3] >> 7) << 4 | (q[4] >> 7) << 3 |
                 (q[5] >> 7) << 2 | (q[6] >> 7) << 1 | (q[7] >> 7);
        }
        // When W is not a multiple of 8 the last byte is partly filled; for W=601 the stride is 76
        // and byte 75 gets one bit at position 7.
        if (i < stride) {
          unsigned v = 0;
          for (int b = 0; i * 8 + b < (size_t)W; ++b) v |= (g[i * 8 + b] >> 7) << (7 - b);
          d[i] = v;
        }
      }
    } else {
      memcpy(rows, grey, (size_t)W * H);
    }
    encode_png(rows, stride, rp, &out);
    put_file(k, out.p, out.n);
  }
  return NULL;
}

int main(int argc, char **argv) {
  if (argc < 7) { fprintf(stderr, "usage\n"); return 2; }
  is_bmp = !strcmp(argv[1], "bmp");
  outdir = argv[3]; N = atoi(argv[4]); JOBS = atoi(argv[5]);
  // "rle" and "default" are matched exactly; any other word, such as "huff" or "-", gives
  // Huffman-only.
  strategy = !strcmp(argv[6], "rle") ? Z_RLE : !strcmp(argv[6], "default") ? Z_DEFAULT_STRATEGY : Z_HUFFMAN_ONLY;
  do_fsync = argc > 7 && !strcmp(argv[7], "fsync");
  if (is_bmp) decode_bmp(argv[2]); else decode_png(argv[2]);
  struct timespec t0, t1;
  // Timing covers only the threads' encoding and writing, not the decode of the input.
  clock_gettime(CLOCK_MONOTONIC, &t0);
  pthread_t th[64];
  for (long j = 0; j < JOBS; ++j) pthread_create(&th[j], NULL, worker, (void *)j);
  for (long j = 0; j < JOBS; ++j) pthread_join(th[j], NULL);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  fprintf(stderr, "floor: %d files in %.3f s (%.1f /s)\n", N, (t1.tv_sec - t0.tv_sec) + 1e-9 * (t1.tv_nsec - t0.tv_nsec),
          N / ((t1.tv_sec - t0.tv_sec) + 1e-9 * (t1.tv_nsec - t0.tv_nsec)));
  return 0;
}
