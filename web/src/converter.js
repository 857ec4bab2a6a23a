// The converter's WebAssembly module behind one call: a description in,
// the SVG of every page, the PostScript document and the errors out.

/** The examples' include files, put beside the description once. */
import bases from '../../examples/parts/bases.vek';

const kIncludes = { 'parts/bases.vek': bases };

/** Copies a JavaScript string into the module's memory as UTF-8; the caller frees it. */
function allocateText(module, text) {
  const size = module.lengthBytesUTF8(text) + 1;
  const at = module._malloc(size);
  module.stringToUTF8(text, at, size);
  return at;
}

/** Bytes as a string of one character per byte (each 0 to 255). */
function byteString(bytes) {
  let text = '';
  const kChunk = 0x8000;
  for (let i = 0; i < bytes.length; i += kChunk) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + kChunk));
  }
  return text;
}

export class Converter {
  /** Loads vek.wasm (beside the page) and puts the include files in place. */
  static async load() {
    const { default: createVekModule } = await import('./vek.mjs');
    const module = await createVekModule();
    const converter = new Converter(module);
    for (const [name, text] of Object.entries(kIncludes)) converter.addFile(name, text);
    return converter;
  }

  constructor(module) {
    this.module = module;
  }

  addFile(name, text) {
    const m = this.module;
    const nameAt = allocateText(m, name);
    const textAt = allocateText(m, text);
    const ok = m._vek_add_file(nameAt, textAt);
    m._free(nameAt);
    m._free(textAt);
    return ok === 1;
  }

  /**
   * Converts `text` with the creation date `epoch` (seconds, UTC):
   * {pages: [svg], postscript: string of bytes, postscriptBytes: Uint8Array,
   *  diagnostics: [{file, line, column, message, warning}], status, console}.
   */
  convert(text, epoch) {
    const m = this.module;
    const textAt = allocateText(m, text);
    const epochAt = allocateText(m, String(Math.floor(epoch)));
    const run = m._vek_convert(textAt, epochAt);
    m._free(textAt);
    m._free(epochAt);
    try {
      const pages = [];
      for (let i = 0; i < m._vek_page_count(run); ++i) pages.push(m.UTF8ToString(m._vek_page(run, i)));
      const at = m._vek_postscript(run);
      const postscriptBytes = m.HEAPU8.slice(at, at + m._vek_postscript_size(run));
      const diagnostics = [];
      for (let i = 0; i < m._vek_diagnostic_count(run); ++i) {
        diagnostics.push({
          file: m.UTF8ToString(m._vek_diagnostic_file(run, i)),
          line: m._vek_diagnostic_line(run, i),
          column: m._vek_diagnostic_column(run, i),
          message: m.UTF8ToString(m._vek_diagnostic_text(run, i)),
          warning: m._vek_diagnostic_warning(run, i) === 1,
        });
      }
      return {
        pages,
        postscript: byteString(postscriptBytes),
        postscriptBytes,
        diagnostics,
        status: m._vek_status(run),
        console: m.UTF8ToString(m._vek_console(run)),
      };
    } finally {
      m._vek_free(run);
    }
  }
}
