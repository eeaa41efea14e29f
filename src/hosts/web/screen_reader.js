// The 80x25 text screen as characters: what the canvas shows of it, as text for screen
// readers (a hidden <pre>) and for the page's tests (window.tovel.text()). Each row written
// is also told, once, to a screen reader (the live region), as it is finished: not the
// whole screen again at every change. A seek's run writes the screen again from power-on:
// what it writes before the moment fills the screen unspoken, so a screen reader hears only
// what is new from the moment on.
import {textElement, spoken} from './elements.js';

const kColumns = 80;
const kRows = 25;
const kSpokenLines = 25;  // the live region keeps a screen's worth

const kCp437High =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌' +
  '█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

class TextScreen {
  constructor(target, spoken) {
    this.target = target;
    this.spoken = spoken;
    this.clear();
  }
  clear() {
    this.cells = Array.from({length: kRows}, () => new Array(kColumns).fill(' '));
    this.row = 0;
    this.column = 0;
    this.render();
  }
  newLine(spoken) {
    if (spoken) this.speak(this.cells[this.row].join('').trimEnd());
    this.column = 0;
    if (++this.row < kRows) return;
    this.cells.shift();
    this.cells.push(new Array(kColumns).fill(' '));
    this.row = kRows - 1;
  }
  write(bytes, spoken = true) {
    for (const byte of bytes) {
      if (byte === 0x0a) {
        this.newLine(spoken);
      } else if (byte === 0x0d) {
        this.column = 0;
      } else {
        this.cells[this.row][this.column] =
            byte < 0x80 ? String.fromCharCode(byte < 0x20 ? 0x20 : byte) : kCp437High[byte - 0x80];
        if (++this.column === kColumns) this.newLine(spoken);
      }
    }
    this.render();
  }
  lines() {
    return this.cells.map((row) => row.join(''));
  }
  speak(line) {
    if (!line) return;
    const said = document.createElement('p');
    said.textContent = line;
    this.spoken.append(said);
    while (this.spoken.childElementCount > kSpokenLines) this.spoken.firstElementChild.remove();
  }
  render() {
    this.target.textContent = this.lines().join('\n');
  }
}

export const text = new TextScreen(textElement, spoken);
