// Shared by the browser tests and the web figures: a static server for the
// page, headless Chromium kept off the network, and the game's screen read
// through the page's test hook (the page opened with #test).
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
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

  // A left click in the middle of a 1-based cell.
  async click(row, col, button = "left") {
    const x = this.box.x + ((col - 0.5) * this.box.width) / 80;
    const y = this.box.y + ((row - 0.5) * this.box.height) / 25;
    await this.page.mouse.click(x, y, { button });
  }
}
