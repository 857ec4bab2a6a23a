// The syntax colours of the editors' grammar (editors/textmate/
// vek.tmLanguage.json, which the VS Code extension ships too), read as it
// is: its patterns become a CodeMirror stream tokenizer, its scopes the
// highlight tags, coloured as VS Code's light theme colours those scopes.
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';
import grammar from '../../editors/textmate/vek.tmLanguage.json';

/** A TextMate expression as a JavaScript one: "(?i)" becomes the flag. */
function expression(source) {
  let flags = 'yd';
  if (source.startsWith('(?i)')) {
    flags += 'i';
    source = source.slice(4);
  }
  return new RegExp(source, flags);
}

/** The rules of a pattern list, includes resolved from the repository. */
function compile(patterns) {
  const rules = [];
  for (const pattern of patterns) {
    if (pattern.include) {
      rules.push(...compile([grammar.repository[pattern.include.slice(1)]]));
    } else if (pattern.begin) {
      rules.push({
        begin: expression(pattern.begin),
        end: expression(pattern.end),
        scope: pattern.name,
        inner: pattern.patterns || [],
      });
    } else {
      rules.push({ match: expression(pattern.match), scope: pattern.name, captures: pattern.captures });
    }
  }
  return rules;
}

const kTopRules = compile(grammar.patterns);
const kBlockRules = new Map();

/** The rules inside a begin/end block, compiled once. */
function innerRules(block) {
  if (!kBlockRules.has(block)) kBlockRules.set(block, compile(block.inner));
  return kBlockRules.get(block);
}

/** The highlight tag of a TextMate scope: the longest known prefix wins. */
const kScopeTags = [
  ['comment', tags.comment],
  ['keyword.control.import', tags.moduleKeyword],
  ['keyword.control', tags.controlKeyword],
  ['keyword', tags.keyword],
  ['string', tags.string],
  ['entity.name.section', tags.heading],
  ['entity.name.function', tags.function(tags.variableName)],
  ['storage.modifier', tags.modifier],
  ['variable.other.selection', tags.special(tags.variableName)],
  ['variable', tags.variableName],
  ['constant.character', tags.character],
  ['constant.numeric', tags.number],
];

// The stream parser reads dots in a token's name as tag modifiers: the
// scopes go into its table with dashes.
const tokenTable = {};
function tokenOf(scope) {
  if (!scope) return null;
  const name = scope.replace(/\./g, '-');
  if (!(name in tokenTable)) {
    const known = kScopeTags.filter(([prefix]) => scope.startsWith(prefix));
    known.sort((a, b) => b[0].length - a[0].length);
    tokenTable[name] = known.length ? known[0][1] : tags.content;
  }
  return name;
}

/** Matches `re` at the stream's position in its line; null when it does not match there. */
function matchAt(stream, re) {
  re.lastIndex = stream.pos;
  return re.exec(stream.string);
}

const vekStream = {
  name: 'vek',
  startState: () => ({ blocks: [], pending: [] }),
  copyState: (s) => ({ blocks: s.blocks.slice(), pending: s.pending.slice() }),
  token(stream, state) {
    // The rest of a match whose parts (captures) are coloured apart.
    if (state.pending.length) {
      const part = state.pending.shift();
      stream.pos = part.end;
      return tokenOf(part.scope);
    }
    if (state.blocks.length) {
      const block = state.blocks[state.blocks.length - 1];
      const end = matchAt(stream, block.end);
      if (end) {
        stream.pos += Math.max(end[0].length, 1);
        state.blocks.pop();
        return tokenOf(block.scope);
      }
      for (const rule of innerRules(block)) {
        const begin = rule.begin && matchAt(stream, rule.begin);
        if (begin) {
          stream.pos += Math.max(begin[0].length, 1);
          state.blocks.push(rule);
          return tokenOf(rule.scope);
        }
      }
      stream.next();
      return tokenOf(block.scope);
    }
    for (const rule of kTopRules) {
      if (rule.begin) {
        const begin = matchAt(stream, rule.begin);
        if (begin) {
          stream.pos += Math.max(begin[0].length, 1);
          state.blocks.push(rule);
          return tokenOf(rule.scope);
        }
        continue;
      }
      const found = matchAt(stream, rule.match);
      if (!found || found[0].length === 0) continue;
      if (!rule.captures) {
        stream.pos += found[0].length;
        return tokenOf(rule.scope);
      }
      // The captured parts in order, the text between them uncoloured.
      const start = stream.pos;
      const parts = [];
      let at = start;
      for (const [group, capture] of Object.entries(rule.captures)) {
        const span = found.indices[Number(group)];
        if (!span || span[0] === span[1] || span[0] < at) continue;
        if (span[0] > at) parts.push({ end: span[0], scope: null });
        parts.push({ end: span[1], scope: capture.name });
        at = span[1];
      }
      if (at < start + found[0].length) parts.push({ end: start + found[0].length, scope: null });
      if (!parts.length) continue;
      const first = parts.shift();
      state.pending = parts;
      stream.pos = first.end;
      return tokenOf(first.scope);
    }
    stream.next();
    return null;
  },
  tokenTable,
};

// Every scope the grammar names gets its tag before the language is made.
(function collect(patterns) {
  for (const p of patterns) {
    if (p.name) tokenOf(p.name);
    if (p.captures) for (const c of Object.values(p.captures)) tokenOf(c.name);
    if (p.patterns) collect(p.patterns);
  }
})([...grammar.patterns, ...Object.values(grammar.repository)]);

export const vekLanguage = StreamLanguage.define(vekStream);

/** VS Code's light theme colours for these scopes. */
export const vekHighlighting = syntaxHighlighting(
  HighlightStyle.define([
    { tag: tags.comment, color: '#008000' },
    { tag: tags.keyword, color: '#0000ff' },
    { tag: [tags.controlKeyword, tags.moduleKeyword], color: '#af00db' },
    { tag: tags.string, color: '#a31515' },
    { tag: tags.heading, color: '#800000', fontWeight: 'bold' },
    { tag: tags.function(tags.variableName), color: '#795e26' },
    { tag: tags.modifier, color: '#0000ff', fontStyle: 'italic' },
    { tag: tags.variableName, color: '#001080' },
    { tag: tags.special(tags.variableName), color: '#267f99' },
    { tag: tags.character, color: '#ee0000' },
    { tag: tags.number, color: '#098658' },
  ]),
);
