// The playground page: the editor on the left, the pages the converter
// makes of its text on the right, converted again as one types. Exposes
// window.vek for scripts and tests (see README).
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { lintGutter, setDiagnostics } from '@codemirror/lint';
import { EditorState } from '@codemirror/state';
import {
  EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers,
} from '@codemirror/view';

import { Converter } from './converter.js';
import { kExamples, kFirstExample } from './examples.js';
import { vekHighlighting, vekLanguage } from './highlight.js';
import { fragmentOf, textOf } from './share.js';

/** The description's name in the messages and the downloads. */
const kName = 'playground';
const kStorageKey = 'vek-playground-text';
/** Typing pauses this long (ms) before a conversion, so that a burst of keys converts once. */
const kQuietTime = 15;
const kZoomStep = 1.25;

const byId = (id) => document.getElementById(id);

const state = {
  converter: null,
  /** The pages shown: the last conversion that made any. */
  result: null,
  /** The last conversion, whose document the PostScript download is. */
  last: null,
  page: 0,
  zoom: 1,
  view: 'pages',
  timer: 0,
  changedAt: 0,
};

// ---- conversion -----------------------------------------------------------

function epochNow() {
  const fixed = window.vek.sourceDateEpoch;
  return fixed === null || fixed === undefined ? Date.now() / 1000 : fixed;
}

function convert(text) {
  const started = performance.now();
  const result = state.converter.convert(text, epochNow());
  window.vek.lastConversionMs = performance.now() - started;
  return result;
}

// The ids of one page (clip paths, diagrams) made unique in the document,
// which holds every page at once.
function withPrefix(svg, prefix) {
  return svg
    .replace(/^<\?xml[^>]*>\s*/, '')
    .replace(/id="(clip|diagram)-/g, `id="${prefix}$1-`)
    .replace(/url\(#clip-/g, `url(#${prefix}clip-`);
}

function showPages() {
  const pages = state.result ? state.result.pages : [];
  state.page = Math.min(state.page, Math.max(0, pages.length - 1));
  const holder = byId('pages');
  holder.innerHTML = pages.map((svg, i) => withPrefix(svg, `p${i + 1}-`)).join('');
  holder.querySelectorAll(':scope > svg').forEach((svg, i) => {
    svg.classList.toggle('current', i === state.page);
    svg.dataset.page = String(i + 1);
  });
  byId('page-number').textContent = pages.length ? `${state.page + 1} / ${pages.length}` : '–';
  applyZoom();
  if (state.view === 'diagrams') showDiagrams();
}

/** Each diagram of the pages on its own, cut to its drawing and captions. */
function showDiagrams() {
  const holder = byId('diagrams');
  holder.innerHTML = '';
  const pages = state.result ? state.result.pages : [];
  let made = 0;
  pages.forEach((page, p) => {
    const count = (page.match(/<g class="diagram"/g) || []).length;
    for (let d = 1; d <= count; ++d) {
      const figure = document.createElement('figure');
      figure.innerHTML = withPrefix(page, `d${++made}-`);
      const svg = figure.querySelector('svg');
      // Only this diagram stays: the page's texts and the other diagrams go.
      const top = svg.querySelector(':scope > g');
      for (const child of [...top.children]) {
        if (!(child.classList.contains('diagram') && child.id.endsWith(`-diagram-${d}`))) child.remove();
      }
      holder.append(figure);
      const box = svg.getBBox();
      const margin = 6;
      svg.setAttribute('viewBox', `${box.x - margin} ${box.y - margin} ${box.width + 2 * margin} ${box.height + 2 * margin}`);
      svg.setAttribute('width', `${(box.width + 2 * margin) * state.zoom}pt`);
      svg.setAttribute('height', `${(box.height + 2 * margin) * state.zoom}pt`);
      const caption = document.createElement('figcaption');
      caption.textContent = `page ${p + 1}, diagram ${d}`;
      figure.append(caption);
    }
  });
}

function applyZoom() {
  byId('pages').style.setProperty('--zoom', String(state.zoom));
  byId('zoom-level').textContent = `${Math.round(state.zoom * 100)}%`;
}

// The errors underlined where they stand, their messages on the line.
function showDiagnostics(view, diagnostics) {
  const doc = view.state.doc;
  const marks = [];
  for (const d of diagnostics) {
    if (d.file !== `${kName}.vek` || d.line < 1 || d.line > doc.lines) continue;
    const line = doc.line(d.line);
    const from = Math.min(line.from + Math.max(d.column - 1, 0), line.to);
    const rest = line.text.slice(from - line.from);
    const item = rest.match(/^\S*/)[0].length;
    const to = item > 0 ? from + item : line.to;
    marks.push({
      from: from === to && from > line.from ? from - 1 : from,
      to,
      severity: d.warning ? 'warning' : 'error',
      message: d.message,
      source: 'vektops',
    });
  }
  view.dispatch(setDiagnostics(view.state, marks));
}

function showStatus(result) {
  const pages = result.pages.length;
  const diagrams = result.pages.reduce((n, p) => n + (p.match(/<g class="diagram"/g) || []).length, 0);
  const errors = result.diagnostics.filter((d) => !d.warning).length;
  const outside = result.diagnostics.filter((d) => d.file !== `${kName}.vek`);
  let text = `${pages} page${pages === 1 ? '' : 's'}, ${diagrams} diagram${diagrams === 1 ? '' : 's'}`;
  if (errors) text += ` · ${errors} error${errors === 1 ? '' : 's'}`;
  for (const d of outside) text += ` · ${d.file}:${d.line}: ${d.message}`;
  if (pages === 0 && result.status !== 0) {
    const said = result.console.trim().split('\n').slice(-1)[0];
    if (said) text += ` · ${said}`;
  }
  text += ` · converted in ${Math.round(window.vek.lastConversionMs)} ms`;
  byId('status').textContent = text;
}

function update(view) {
  state.timer = 0;
  const text = view.state.doc.toString();
  byId('source').value = text;
  try {
    localStorage.setItem(kStorageKey, text);
  } catch {
    // A browser without storage for the page keeps the text only in the link.
  }
  const result = convert(text);
  // A description that stops before its first page keeps the last pages.
  if (result.pages.length || !state.result) state.result = result;
  else state.result = { ...state.result, diagnostics: result.diagnostics };
  state.last = result;
  showPages();
  showDiagnostics(view, result.diagnostics);
  showStatus(result);
  window.vek.lastUpdateMs = performance.now() - state.changedAt;
  window.vek.conversions += 1;
}

function schedule(view) {
  if (!state.timer) state.changedAt = performance.now();
  clearTimeout(state.timer);
  state.timer = setTimeout(() => update(view), kQuietTime);
}

// ---- page controls ------------------------------------------------------

function turnPage(by) {
  const count = state.result ? state.result.pages.length : 0;
  if (!count) return;
  state.page = Math.min(count - 1, Math.max(0, state.page + by));
  showPages();
}

function setZoom(zoom) {
  state.zoom = Math.min(8, Math.max(0.125, zoom));
  applyZoom();
  if (state.view === 'diagrams') showDiagrams();
}

function setView(view) {
  state.view = view;
  byId('pages').hidden = view !== 'pages';
  byId('diagrams').hidden = view !== 'diagrams';
  byId('view-pages').setAttribute('aria-pressed', String(view === 'pages'));
  byId('view-diagrams').setAttribute('aria-pressed', String(view === 'diagrams'));
  if (view === 'diagrams') showDiagrams();
}

function download(name, data, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([data], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function downloadPostScript() {
  const result = state.last || state.result;
  if (result && result.postscriptBytes.length) {
    download(`${kName}.ps`, result.postscriptBytes, 'application/postscript');
  }
}

function downloadSvg() {
  const pages = state.result ? state.result.pages : [];
  if (!pages.length) return;
  const name = pages.length === 1 ? `${kName}.svg` : `${kName}-${state.page + 1}.svg`;
  download(name, pages[state.page], 'image/svg+xml');
}

async function share(view) {
  const fragment = await fragmentOf(view.state.doc.toString());
  window.history.replaceState(null, '', `#${fragment}`);
  try {
    await navigator.clipboard.writeText(location.href);
    byId('status').textContent = 'The link to this description is in the clipboard and the address bar.';
  } catch {
    byId('status').textContent = 'The link to this description is in the address bar.';
  }
}

function setText(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

// ---- start ------------------------------------------------------------------

async function firstText() {
  const shared = await textOf(location.hash);
  if (shared !== null) return shared;
  try {
    const kept = localStorage.getItem(kStorageKey);
    if (kept !== null) return kept;
  } catch {
    // No storage: the first example.
  }
  return kExamples[kFirstExample];
}

function makeEditor(text) {
  return new EditorView({
    parent: byId('editor'),
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(),
        highlightActiveLineGutter(),
        history(),
        drawSelection(),
        highlightActiveLine(),
        keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab]),
        vekLanguage,
        vekHighlighting,
        lintGutter(),
        EditorView.updateListener.of((u) => {
          if (u.docChanged) schedule(u.view);
        }),
      ],
    }),
  });
}

function wireControls(view) {
  const menu = byId('examples');
  for (const name of Object.keys(kExamples)) {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = `${name}.vek`;
    menu.append(option);
  }
  menu.addEventListener('change', () => {
    if (menu.value) setText(view, kExamples[menu.value]);
    menu.value = '';
    view.focus();
  });
  byId('previous-page').addEventListener('click', () => turnPage(-1));
  byId('next-page').addEventListener('click', () => turnPage(1));
  byId('zoom-in').addEventListener('click', () => setZoom(state.zoom * kZoomStep));
  byId('zoom-out').addEventListener('click', () => setZoom(state.zoom / kZoomStep));
  byId('zoom-fit').addEventListener('click', () => setZoom(1));
  byId('view-pages').addEventListener('click', () => setView('pages'));
  byId('view-diagrams').addEventListener('click', () => setView('diagrams'));
  byId('download-ps').addEventListener('click', downloadPostScript);
  byId('download-svg').addEventListener('click', downloadSvg);
  byId('share').addEventListener('click', () => share(view));
  // A script may set the text through #source as well.
  byId('source').addEventListener('input', () => setText(view, byId('source').value));
  byId('view-pane').addEventListener('keydown', (e) => {
    if (e.key === 'PageDown') turnPage(1);
    if (e.key === 'PageUp') turnPage(-1);
  });
}

async function start() {
  const [converter, text] = await Promise.all([Converter.load(), firstText()]);
  state.converter = converter;
  const view = makeEditor(text);
  window.vek.editor = view;
  wireControls(view);
  state.changedAt = performance.now();
  update(view);
  window.vek.startupMs = performance.now();
  if ('serviceWorker' in navigator) {
    // Loaded once, the page opens again without the network.
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
}

let resolveReady;
window.vek = {
  /** Converts a description: {pages: [svg], postscript, postscriptBytes, diagnostics}. */
  convert: (text) => convert(text),
  /** The creation date of the documents (seconds, UTC); null: now. */
  sourceDateEpoch: null,
  ready: new Promise((resolve) => {
    resolveReady = resolve;
  }),
  startupMs: null,
  lastConversionMs: null,
  lastUpdateMs: null,
  conversions: 0,
};

start().then(resolveReady, (error) => {
  byId('status').textContent = `The converter could not be loaded: ${error}`;
});
