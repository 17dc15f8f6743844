// Shared by the browser tests and the web figures: a static server for the
// page, headless Chromium kept off the network, and the game's screen read
// through the page's test hook (the page opened with #test).
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

const Types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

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
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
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
  type(text) { return this.page.keyboard.type(text); }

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
