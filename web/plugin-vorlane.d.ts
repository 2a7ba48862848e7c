// The jsPsych 8 plugin of plugin-vorlane.js: a fixation cross, then a static
// or dynamic Glass pattern, and the key pressed. Load jsPsych's browser build
// (window.jsPsychModule) before the module.
import type { Settings, Vorlane } from './vorlane.js';

export interface VorlaneTrialParameters {
  /** The pattern's settings; a seed among them draws that picture again. */
  settings?: Settings;
  dynamic?: boolean;
  frames_per_pattern?: number;
  fixation_frames?: number;
  stimulus_frames?: number;
  /** Side of the fixation cross in pixels; 0 shows none. */
  fixation_size?: number;
  /** Whether the cross stays over the pattern and after it. */
  fixation_stays?: boolean;
  choices?: string[];
  trial_duration?: number | null;
  response_ends_trial?: boolean;
}

/** What each trial records. */
export interface VorlaneTrialData {
  response: string | null;
  rt: number | null;
  seed: number;
  settings: Settings;
  dynamic: boolean;
  signal_count: number | number[];
  pairs_drawn: number | number[];
  frame_times: number[];
  fixation_times: number[];
}

declare class VorlanePlugin {
  static info: { name: 'vorlane'; version: string; parameters: Record<string, unknown>; data: Record<string, unknown> };
  constructor(jsPsych: unknown);
  trial(display_element: HTMLElement, trial: VorlaneTrialParameters): void;
}

export default VorlanePlugin;
/** The loaded module the plugin draws with. */
export declare const vorlane: Vorlane;
