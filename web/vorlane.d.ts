// The API of vorlane.js: Glass patterns drawn by the same engine and core as
// vorlane-render, the Python module and the Octave functions, pixel for
// pixel. `const vorlane = await createVorlane();` loads the WebAssembly
// module (vorlane.wasm, found beside vorlane.js).

/** A picture's settings: the renderer's options with underscores (sn_ratio,
 * dot_shape, pixels_per_degree, viewing_distance, ...), each a number or a
 * string as the option takes it ('0.25deg', '57cm'). */
export type Settings = Record<string, number | string>;

export interface Picture {
  width: number;
  height: number;
  /** One grey level a pixel, rows top first; 0 is black. */
  grey: Uint8Array;
  /** The same as RGBA, ImageData's layout: new ImageData(p.rgba, p.width, p.height). */
  rgba: Uint8ClampedArray;
  /** The seed it was drawn from: given, or drawn from the browser's entropy. */
  seed: number;
  /** Settings that make no stimulus (also sent to console.warn). */
  warnings: string[];
}

export interface Drawn {
  width: number;
  height: number;
  seed: number;
  warnings: string[];
}

/** The columns of the renderer's pairs file, one entry per cell of the grid. */
export interface PairColumns {
  column: ArrayLike<number>;
  row: ArrayLike<number>;
  angle: ArrayLike<number>;
  signal: Uint8Array;
  drawn: Uint8Array;
  polarity: ArrayLike<number>;
  p1_shown: Uint8Array;
  p2_shown: Uint8Array;
  /** dot_x, dot_y, partner_x, partner_y, p1_x, p1_y, p2_x, p2_y: whole pixels, or exact places. */
  [place: string]: ArrayLike<number>;
}

/** A refused setting: kind 'badValue' or 'unknownSetting', and the keyword to blame. */
export declare class VorlaneError extends Error {
  kind: 'badValue' | 'unknownSetting';
  keyword: string;
  /** The nearest keyword, for an unknown one. */
  nearest?: string;
}

export interface Vorlane {
  render(settings?: Settings): Picture;
  /** Draws into RGBA bytes of the picture's size (an ImageData, reused from frame to frame). */
  renderInto(target: ImageData | Uint8ClampedArray | Uint8Array, settings?: Settings): Drawn;
  pairs(settings?: Settings): { columns: PairColumns; seed: number; warnings: string[] };
  /** A dynamic pattern: n frames, frame f drawn from frameSeed(seed, f). */
  frames(n: number, settings?: Settings): { frames: Picture[]; seed: number; warnings: string[] };
  /** n seeds derived from one, as vorlane-render --repeat n derives them. */
  seeds(seed: number, n: number): number[];
  frameSeed(seed: number, frame: number): number;
  /** The BMP file the window saves, of a picture. */
  bmp(picture: Picture): Uint8Array;
  /** The words of the polarity codes of pairs(), by code. */
  readonly POLARITIES: string[];
  version(): string;
  VorlaneError: typeof VorlaneError;
}

export default function createVorlane(options?: { locateFile?: (path: string, prefix: string) => string }): Promise<Vorlane>;
