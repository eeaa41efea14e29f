// A link to a moment: the page's address holds the machine time and the input before it,
// as "#t=45.20&k=...", so that whoever opens it sees the run's own moment, a scroller sped by
// a held key as much as one without keys. The input goes to and from the machine as an input
// log's text ("SECONDS.NANOSECONDS KIND [SCAN [CHAR]]" lines after a header); in the address
// each event is its time after the one before (nanoseconds, base 36), a letter for its kind
// and its scan code and character in hexadecimal, the events joined by dots.
const kNanosPerSecond = 1e9;
const kLogHeader = 'tovel-input 1';
const kTimeBase = 36;
const kLetters = {down: 'D', modifier: 'M', 'ctrl-break': 'C', up: 'U', break: 'B'};
const kWords = Object.fromEntries(Object.entries(kLetters).map(([word, letter]) => [letter, word]));
const kEvent = /^([0-9a-z]+)([DMCUB])((?:[0-9a-f]{2}){0,2})$/;

const seconds = (nanos) => (nanos / kNanosPerSecond).toFixed(2);

// The moment a link names, rounded as the address shows it, in nanoseconds.
export const linkMoment = (nanos) => Math.round(Number(seconds(nanos)) * kNanosPerSecond);

// The address's moment in nanoseconds (0 where none) and its input as an input log's text
// ('' where none, or where it is not one).
export function momentOfHash(hash) {
  const time = /(?:^#|&)t=([0-9]+(?:\.[0-9]*)?)/.exec(hash);
  const keys = /(?:^#|&)k=([0-9a-zA-Z.]+)/.exec(hash);
  return {moment: time ? Math.round(Number(time[1]) * kNanosPerSecond) : 0,
          input: keys ? logOfKeys(keys[1]) : ''};
}

// The address's part for a moment and the input before it.
export function hashOfMoment(nanos, input) {
  const keys = keysOfLog(input);
  return `t=${seconds(nanos)}${keys ? `&k=${keys}` : ''}`;
}

function keysOfLog(log) {
  let before = 0;
  const events = [];
  for (const line of log.split('\n').slice(1)) {
    const [time, word, ...bytes] = line.trim().split(' ');
    if (!word) continue;
    const [whole, fraction] = time.split('.');
    const nanos = Number(whole) * kNanosPerSecond + Number(fraction);
    events.push(`${(nanos - before).toString(kTimeBase)}${kLetters[word]}${bytes.join('')}`);
    before = nanos;
  }
  return events.join('.');
}

function logOfKeys(keys) {
  let time = 0;
  const lines = [kLogHeader];
  for (const event of keys.split('.')) {
    const match = kEvent.exec(event);
    if (!match) return '';
    time += parseInt(match[1], kTimeBase);
    const whole = Math.floor(time / kNanosPerSecond);
    const fraction = String(time % kNanosPerSecond).padStart(9, '0');
    const bytes = match[3].match(/../g) ?? [];
    lines.push([`${whole}.${fraction}`, kWords[match[2]], ...bytes].join(' '));
  }
  return lines.join('\n') + '\n';
}
