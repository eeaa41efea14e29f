// HTTP at the byte level, for the tests of the page's server: requests no client library
// would send (malformed, oversized, trickled, never finished), and answers read as they
// come, Content-Encoding left as it is.
import net from 'node:net';
import http from 'node:http';
import {createHash} from 'node:crypto';

// A GET of target with a Host header, as its head's bytes; further header lines appended.
export function getHead(target, ...headerLines) {
  return ['GET ' + target + ' HTTP/1.1', 'Host: localhost', ...headerLines, '', ''].join('\r\n');
}

// Splits an answer's bytes into its status, its headers (lower-case names) and its body.
export function parseAnswer(bytes) {
  const end = bytes.indexOf('\r\n\r\n');
  if (end < 0) return null;
  const [statusLine, ...lines] = bytes.subarray(0, end).toString('latin1').split('\r\n');
  const status = Number(/^HTTP\/1\.[01] (\d{3})/.exec(statusLine)?.[1]);
  const headers = new Map(lines.map((line) => {
    const colon = line.indexOf(':');
    return [line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim()];
  }));
  return {status, headers, body: bytes.subarray(end + 4)};
}

// Sends head (a string or bytes) on a connection of its own and, unless keepOpen, ends the
// sending side; resolves, once the server closes the connection, with the answer (null
// where it closed without one) and the milliseconds until it closed. Fails after timeoutMs.
// trickleMs: the head goes a byte at a time, one every trickleMs, until the server closes.
export function exchange(port, head, {timeoutMs = 10000, keepOpen = false, trickleMs = 0} = {}) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const chunks = [];
    const socket = net.connect(port, '127.0.0.1');
    let trickle;
    const timer = setTimeout(() => {
      socket.destroy();
      reject(new Error(`no close from the server in ${timeoutMs} ms`));
    }, timeoutMs);
    socket.on('connect', () => {
      const bytes = Buffer.from(head, 'latin1');
      if (trickleMs > 0) {
        let sent = 0;
        trickle = setInterval(() => {
          if (sent < bytes.length && !socket.destroyed) socket.write(bytes.subarray(sent, ++sent));
        }, trickleMs);
      } else if (keepOpen) {
        socket.write(bytes);
      } else {
        socket.end(bytes);
      }
    });
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', () => {});  // a reset after the answer is a close too
    socket.on('close', () => {
      clearTimeout(timer);
      clearInterval(trickle);
      resolve({answer: parseAnswer(Buffer.concat(chunks)), closedAfterMs: Date.now() - started});
    });
  });
}

// A connection that sends nothing; resolves once it is open, with the socket.
export function idleConnection(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => resolve(socket));
    socket.on('error', reject);
  });
}

// One GET on a connection of its own (no agent, no decoding): the status, the headers and
// the SHA-256 and length of the body as it came. Fails after timeoutMs.
export function getDigest(url, headers, timeoutMs = 60000) {
  return new Promise((resolve, reject) => {
    http.get(url, {agent: false, headers, signal: AbortSignal.timeout(timeoutMs)}, (response) => {
      const hash = createHash('sha256');
      let length = 0;
      response.on('data', (chunk) => {
        hash.update(chunk);
        length += chunk.length;
      });
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                        sha256: hash.digest('hex'), length}));
      response.on('error', reject);
    }).on('error', reject);
  });
}

export const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
