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

export interface ConvertOptions<K extends OutputName = OutputName> {
  /** The outputs to build; all of them when absent. Only these are built. */
  outputs?: readonly K[];
}

export interface Outcome {
  /** Where matching stopped, in UTF-16 units (a string index), or -1 when the whole text matched. */
  stop: number;
  /** true for the report's "Parses OK:", false for its "Error! Point:". */
  hit: boolean;
}

export type Result<K extends OutputName = OutputName> = Outcome & Pick<Outputs, K>;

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
