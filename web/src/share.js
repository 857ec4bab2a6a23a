// The description in a link: its UTF-8 deflated with the browser's own
// compression streams and written base64url after "#text=", so that the
// text never reaches a server (a fragment is not sent with the request).

const kPrefix = 'text=';

async function pipe(bytes, stream) {
  const output = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(output).arrayBuffer());
}

function toBase64Url(bytes) {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

/** The fragment (without "#") that carries `text`. */
export async function fragmentOf(text) {
  const packed = await pipe(new TextEncoder().encode(text), new CompressionStream('deflate-raw'));
  return kPrefix + toBase64Url(packed);
}

/** The text a fragment carries; null when it carries none or is damaged. */
export async function textOf(fragment) {
  const body = fragment.replace(/^#/, '');
  if (!body.startsWith(kPrefix)) return null;
  try {
    const bytes = await pipe(fromBase64Url(body.slice(kPrefix.length)),
                             new DecompressionStream('deflate-raw'));
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}
