// Types of the tintweave package (tintweave.js, tintweave.mjs).

/** The outputs a conversion can build. */
export interface Outputs {
  /** The parse report, as the command line prints it (UTF-8 text as a string). */
  report: string;
  /** The rendering trace, as the command line prints it after the report. */
  trace: string;
  /** The document as RTF. */
  rtf: string;
  /** The document as a whole HTML page. */
  html: string;
  /** The page's body: the HTML a rich-text clipboard carries. */
  fragment: string;
  /** The document's text, LF line ends. */
  text: string;
  /** The run table, as `tintweave -f json` writes it. */
  json: string;
  /** The warnings with their carets, as the command line shows them; empty when there are none. */
  diagnostic: string;
}

export type OutputName = keyof Outputs;

/** The outputs of which a conversion may keep only a head. */
export type HeadName = 'report' | 'trace' | 'fragment';

export interface ConvertOptions<K extends OutputName = OutputName> {
  /** The outputs to build; all of them when absent. Only these are built. */
  outputs?: readonly K[];
  /**
   * Heads instead of whole outputs, for a preview of a long document: the
   * report's or the trace's first n UTF-16 units (fewer where the cut would
   * part a surrogate pair), which stop being made past them; the fragment of
   * the document's first n units of text. Throws a TypeError for another
   * name or a limit that is not a whole number.
   */
  head?: Partial<Record<HeadName, number>>;
}

export interface Outcome {
  /** Where matching stopped, in UTF-16 units (a string index), or -1 when the whole text matched. */
  stop: number;
  /** true for the report's "Parses OK:", false for its "Error! Point:". */
  hit: boolean;
}

export type Result<K extends OutputName = OutputName> = Outcome & Pick<Outputs, K> & {
  /** With options.head: for each output given a head and asked for, whether it went on past the head. */
  more?: Partial<Record<HeadName, boolean>>;
};

export interface Converter {
  /**
   * Converts markup (read as UTF-16 units, lone surrogates included).
   * Throws a TypeError for a markup that is not a string or an unknown output name.
   */
  convert(markup: string): Result<OutputName>;
  convert<K extends OutputName>(markup: string, options: ConvertOptions<K>): Result<K>;
  /** The built-in sample document's markup. */
  readonly sample: string;
  /** How deep elements may nest in this build (deeper markup stops in order). */
  readonly max_nesting_depth: number;
}

/** Compiles the WebAssembly core; resolves once it is ready. Each call makes an independent converter. */
export function load(): Promise<Converter>;
