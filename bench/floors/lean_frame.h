#pragma once
// The floor of a research frame (from phys.c beside it): a lean renderer of
// Gaussian dots, not bit-exact, that draws what a research frame draws with
// nothing but the work itself.
#ifdef __cplusplus
extern "C" {
#endif

// Draws one frame of width x height with dots Gaussian dots of the dot size
// at random places (contrast +-127, on 128, through an envelope), the dots
// in row order when row_order is not 0; returns the processor time it took,
// in seconds. Memory is made on the first call for the largest size asked.
double LeanFrameSeconds(int width, int height, int dots, int dot_size, int row_order);

#ifdef __cplusplus
}
#endif
