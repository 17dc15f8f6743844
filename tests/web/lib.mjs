// Shared by the browser tests and the web figures: a static server for the
// page, headless Chromium kept off the network, and the game's screen read
// through the page's test hook (the page opened with #test).
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

const Types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves folder `root` on a free port of 127.0.0.1.
export async function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://page").pathname);
    const file = path.join(root, name === "/" ? "index.html" : path.normalize(name));
    if (!file.startsWith(root)) return response.writeHead(403).end();
    fs.readFile(file, (error, data) => {
      if (error) return response.writeHead(404).end();
      response.writeHead(200, { "content-type": Types[path.extname(file)] || "application/octet-stream" });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  // Closed, it takes no request more, not even on a connection kept open.
  const close = () => {
    server.close();
    server.closeAllConnections();
  };
  return { url: `http://127.0.0.1:${server.address().port}/`, close };
}

export function chromiumPath() {
  if (process.env.TW_CHROMIUM) return process.env.TW_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir, "chromium");
    if (fs.existsSync(candidate)) return candidate;
  }
  return null;
}

// A fresh profile each time, nothing fetched from outside; the sandbox is
// left out only for root, whom Chromium refuses it to.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tw-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, pipe: true });
  return {
    browser,
    profile,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The 16 PC colours as the terminal shows them in true colour.
export function readPalette(sourceDir) {
  const text = fs.readFileSync(path.join(sourceDir, "platform/terminal/Colours.h"), "utf8");
  const body = text.slice(text.indexOf("PcPalette[16]"));
  const colours = body.slice(0, body.indexOf("};")).match(/0x[0-9A-Fa-f]{6}/g).map((h) => parseInt(h, 16));
  if (colours.length !== 16) throw new Error("cannot read the palette");
  return colours;
}

// 256 glyphs of 16 lines from the font the page is built with.
export function readFont(sourceDir) {
  const text = fs.readFileSync(path.join(sourceDir, "platform/web/PcFont.inc"), "utf8");
  const bytes = text.split("\n").filter((l) => l.startsWith("0x")).flatMap((l) => l.split("//")[0].match(/0x[0-9A-F]{2}/g)).map((h) => parseInt(h, 16));
  if (bytes.length !== 256 * 16) throw new Error("cannot read the font");
  return bytes;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Clicks `button` (a selector; press: "Enter" on it instead, from the
// keyboard) and returns the file the page downloads into the empty folder,
// as {name, bytes}; with name, waits for that file.
export async function download(page, button, folder, { name = null, press = null } = {}) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  if (press) await page.keyboard.press(press);
  else await page.click(button);
  const deadline = Date.now() + 15000;
  for (;;) {
    // Chromium writes into a .crdownload file and renames it when done.
    const done = fs.readdirSync(folder).filter((f) => !f.endsWith(".crdownload") && (!name || f === name));
    if (done.length > 0 && fs.statSync(path.join(folder, done[0])).size > 0) {
      await cdp.detach();
      return { name: done[0], bytes: fs.readFileSync(path.join(folder, done[0])) };
    }
    if (Date.now() > deadline) throw new Error(`nothing was downloaded by ${button}`);
    await sleep(50);
  }
}
// Until two animation frames of the page have run.
export const nextFrames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

export class Game {
  constructor(page) {
    this.page = page;
    this.timeoutMs = 30000;
  }

  async open(url) {
    await this.page.goto(url);
    await this.page.waitForFunction(() => window.tumblewicketTest && tumblewicketTest.frames().first !== null, {
      timeout: this.timeoutMs,
    });
    this.box = await (await this.page.$("#canvas")).boundingBox();
  }

  screen() { return this.page.evaluate(() => tumblewicketTest.screen()); }
  async text() { return (await this.screen()).rows.join("\n"); }

  // Polls the screen until `test` holds of it; fails with the screen shown.
  async until(what, test) {
    const deadline = Date.now() + this.timeoutMs;
    for (;;) {
      const screen = await this.screen();
      const result = test(screen);
      if (result) return result;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}\n${screen.rows.join("\n")}`);
      await sleep(20);
    }
  }
  waitFor(text) { return this.until(`"${text}"`, (s) => s.rows.join("\n").includes(text) && s); }
  waitGone(text) { return this.until(`"${text}" to go`, (s) => !s.rows.join("\n").includes(text) && s); }

  key(name) { return this.page.keyboard.press(name); }

  // The title and the dedication, passed by keys or by taps.
  async passShowScreens({ taps = false } = {}) {
    const next = () => (taps ? this.tap(12, 40) : this.key("Space"));
    await this.waitFor("AnyKey-Continue");
    await next();
    await this.waitFor("This program is dedicated to my family");
    await next();
  }

  // From the names prompt, by keys: one player, no computer seat.
  async enterOnePlayer(name) {
    await this.waitFor(" 1:");
    await this.type(name);
    await this.key("Enter");
    await this.waitFor(" 2:");
    await this.key("Enter");
    await this.waitFor("Play against the PC?");
    await this.key("n");
    await this.waitGone("Play against the PC?");
  }
  type(text) { return this.page.keyboard.type(text); }

  // From "End Of Game", by keys: the statistics, then No to "Play again?",
  // until the page has ended.
  async endTheRun() {
    await this.key("Enter");
    await this.waitFor("Stats after game  1");
    await this.key("Enter");
    await this.waitFor("Play again?");
    await this.key("n");
    await this.page.waitForSelector("#ended:not([hidden])");
  }

  // The names of the list in the page's storage, best first.
  storedNames() {
    return this.page.evaluate(() => {
      const bytes = atob(localStorage.getItem("tumblewicket/QUORAX.SCR"));
      const out = [];
      for (let i = 0; i < 10; ++i) out.push(bytes.substr(i * 24 + 3, bytes.charCodeAt(i * 24 + 2)));
      return out;
    });
  }

  // Until the game waits for input: a player clicks at a prompt, and a press
  // made while the game is busy (a door still sliding, a beep still sounding)
  // is dropped, in the browser as on the terminal.
  async atPrompt() {
    const deadline = Date.now() + this.timeoutMs;
    while (!(await this.page.evaluate(() => tumblewicketTest.waiting()))) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for the game to wait for input\n${await this.text()}`);
      await sleep(10);
    }
  }

  // At a prompt, with the screen painted: the canvas shows what the cells
  // hold once the frame after the last change has run.
  async painted() {
    await this.atPrompt();
    await nextFrames(this.page);
  }

  // A finger on a 1-based cell (the page's viewport must have touch).
  async tap(row, col) {
    await this.atPrompt();
    await this.page.touchscreen.tap(this.box.x + ((col - 0.5) * this.box.width) / 80, this.box.y + ((row - 0.5) * this.box.height) / 25);
  }

  // A left click in the middle of a 1-based cell.
  async click(row, col, button = "left") {
    const x = this.box.x + ((col - 0.5) * this.box.width) / 80;
    const y = this.box.y + ((row - 0.5) * this.box.height) / 25;
    await this.atPrompt();
    await this.page.mouse.click(x, y, { button });
  }
}

// The RGBA pixels of a PNG of 8-bit RGB or RGBA, as Chromium's screenshots are.
export function decodePng(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || ![2, 6].includes(body[9]) || body[12] !== 0) throw new Error("a PNG of another kind");
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, pixels = new Uint8Array(width * height * 4);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = new Uint8Array(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      let value = 0;  // the PNG line filters: none, sub, up, average, Paeth
      if (filter === 1) value = a;
      else if (filter === 2) value = b;
      else if (filter === 3) value = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = (line[x] + value) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      pixels.set(out.subarray(x * channels, x * channels + 3), (y * width + x) * 4);
      pixels[(y * width + x) * 4 + 3] = channels === 4 ? out[x * channels + 3] : 255;
    }
    previous = out;
  }
  return { width, height, pixels };
}

// ---- Reading the board -------------------------------------------------------
// A die's face on rows 15..17: each pip is an upper half block.
export function readDie(screen, col) {
  let pips = 0;
  for (let row = 15; row <= 17; ++row) for (let c = col; c < col + 7; ++c) pips += screen.rows[row - 1][c - 1] === "▀";
  return pips;
}
// Door d's frame has its top corner in row 2 while it stands.
export const doorCorner = (screen, row, d) => screen.rows[row - 1][7 * d + 1];
export const doorStands = (screen, d) => "┌╔".includes(doorCorner(screen, 2, d));
export const doorIsDown = (screen, d) => "┌╔".includes(doorCorner(screen, 7, d)) && !doorStands(screen, d);

export function doorsFor(total, standing) {
  for (let set = 2; set < 1024; set += 2) {
    const doors = [1, 2, 3, 4, 5, 6, 7, 8, 9].filter((d) => set & (1 << d));
    if (doors.every((d) => standing.includes(d)) && doors.reduce((a, b) => a + b, 0) === total) return doors;
  }
  return null;
}

// The top-ten window's lines, as [score, name, date]: the window's left edge
// is column 21, the score ends in column 31, the name starts in column 35
// and the date in column 47.
export function topTenLines(screen) {
  const lines = [];
  for (let row = 6; row <= 15; ++row) {
    const text = screen.rows[row - 1];
    lines.push([Number(text.slice(28, 34).trim()), text.slice(34, 44).trim(), text.slice(46, 56).trim()]);
  }
  return lines;
}

// The 1-based cell where `text` shows first on row `row`, or null.
export function cellOf(screen, row, text) {
  const col = screen.rows[row - 1].indexOf(text);
  return col < 0 ? null : [row, col + 1];
}
// The cell of a question's "Yes".
export function yesCell(screen) {
  for (let row = 1; row <= 24; ++row) if (/Yes {2}No/.test(screen.rows[row - 1])) return cellOf(screen, row, "Yes");
  throw new Error(`no Yes on the screen\n${screen.rows.join("\n")}`);
}

// Plays a one-player game from its first prompt until "End Of Game" shows or
// the top-ten window comes and hooks.atTopTen(screen) says to stop. With
// taps, every answer is a finger on the screen (the legend's Enter, the
// doors, the dice, Yes); otherwise doors are pulled by digits and by clicks
// in turn. Each step calls hooks.everyStep(screen) first.
export async function playRounds(game, name, hooks = {}, { taps = false } = {}) {
  const seen = { rolls: 0, round: 0, pulledByDigit: 0, pulledByClick: 0 };
  const point = (row, col) => (taps ? game.tap(row, col) : game.click(row, col));
  const enter = async (s) => (taps ? point(...cellOf(s, 25, "◄┘")) : game.key("Enter"));
  const deadline = Date.now() + 240000;
  for (;;) {
    if (Date.now() > deadline) throw new Error("the game did not end in time");
    const screen = await game.screen();
    if (hooks.everyStep) await hooks.everyStep(screen);
    const text = screen.rows.join("\n");
    if (text.includes("End Of Game")) return seen;
    seen.round = Math.max(seen.round, Number((text.match(/Round: (\d)/) || [0, 0])[1]));
    if (text.includes("Top Ten Scores!")) {
      if (hooks.atTopTen && (await hooks.atTopTen(screen))) return seen;
      await point(10, 40);  // a click on the window closes it
      await game.waitGone("Top Ten Scores!");
    } else if (text.includes(`Press ◄┘ for ${name}'s turn.`)) {
      await enter(screen);
      await game.waitGone(`Press ◄┘ for ${name}'s turn.`);
    } else if (text.includes("Press ◄┘ to roll!")) {
      if (hooks.beforeRoll) await hooks.beforeRoll(seen.rolls);
      await point(...cellOf(screen, 25, "◄┘"));  // "◄┘-Roll" on the legend
      await game.waitGone("Press ◄┘ to roll!");
      const s = await game.waitFor("◄┘-Done ←→↑↓-Select");
      ++seen.rolls;
      if (hooks.atSelection) await hooks.atSelection(s, seen.rolls);
      const dice = [readDie(s, 32), readDie(s, 41)];
      if (!dice.every((d) => d >= 1 && d <= 6)) throw new Error(`cannot read the dice: ${dice}`);
      const standing = [1, 2, 3, 4, 5, 6, 7, 8, 9].filter((d) => doorStands(s, d));
      const doors = doorsFor(dice[0] + dice[1], standing);
      if (!doors) {
        await enter(s);
        const question = await game.waitFor("End your turn?");
        if (taps) await point(...yesCell(question));
        else await game.key("y");
        await game.waitGone("End your turn?");
        continue;
      }
      const byClicks = taps || seen.rolls % 2 === 0;
      for (const d of doors) {
        if (byClicks) {
          await point(4, 7 * d + 5);
          ++seen.pulledByClick;
        } else {
          await game.key(String(d));
          ++seen.pulledByDigit;
        }
        const pulled = await game.until(`door ${d} to come down`, (x) => doorIsDown(x, d) && x);
        if (hooks.afterPull) await hooks.afterPull(pulled, d);
      }
      if (byClicks) await point(16, 36);  // a click on the dice confirms
      else await game.key("Enter");
      await game.waitGone("◄┘-Done ←→↑↓-Select");
    } else {
      await new Promise((r) => setTimeout(r, 20));  // the count of a turn's score
    }
  }
}
