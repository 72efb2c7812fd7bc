// Types of the tintweave package (tintweave.js, tintweave.mjs).

/** A place in the markup. */
export interface Place {
  /** UTF-16 units from the start of the markup (a string index). */
  offset: number;
  /** 1-based; a line ends at LF, CR LF or a lone CR. */
  line: number;
  /** 1-based, in characters: a surrogate pair is one column. */
  column: number;
}

/** A warning about the markup or a note that explains one, as the run table lists them: each note after its warning. */
export interface RunTableDiagnostic extends Place {
  severity: 'warning' | 'note';
  message: string;
}

/** A warning (where matching stopped, and why) with the notes that explain it. */
export interface Diagnostic extends RunTableDiagnostic {
  /** The notes that belong to this warning, in order; empty for a note. */
  notes: Diagnostic[];
}

/** One stretch of text as rendering inserted it. The format is absent for an empty run. */
export interface RunTableRun {
  /** The text, each line break as "\n". */
  text: string;
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  strike?: boolean;
  /** "#rrggbb". */
  color?: string;
  /** Where the run's text stands in the markup; `length` in UTF-16 units. */
  source?: Place & { length: number };
}

/**
 * The run table: what `JSON.parse(result.json)` gives, the same object
 * `tintweave -f json` writes.
 */
export interface RunTable {
  /** "<stdin>": the name the command line gives its standard input. */
  input: string;
  /** Whether the whole text matched. */
  full: boolean;
  /** Where matching stopped: the markup's end when it matched in full. */
  stop: Place;
  /** The characters after the stop. */
  unmatched: number;
  runs: RunTableRun[];
  diagnostics: RunTableDiagnostic[];
}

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
  /** The run table, as `tintweave -f json` writes it: `JSON.parse(r.json) as RunTable`. */
  json: string;
  /** The warnings with their carets, as the command line shows them; empty when there are none. */
  diagnostic: string;
  /** The same warnings as objects, each with its notes; empty when there are none. */
  diagnostics: Diagnostic[];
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
   * Throws a TypeError for a markup that is not a string, options that are
   * not an object (such as a format name), an unknown option or output
   * name, or an option of the wrong type.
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
