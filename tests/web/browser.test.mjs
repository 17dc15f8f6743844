// The web page in headless Chromium, played as a person would: one whole
// game by keys and clicks, the screen's pixels against the font and the
// palette, the score file kept across a reload, downloaded and compared
// with the native program's bytes, a score file loaded from disk, and no
// error in the browser's console at any point.
//
//   node --test tests/web/browser.test.mjs   (TW_PAGE_DIR, TW_TOOLS_DIR, TW_SOURCE_DIR set)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { Game, decodePng, launch, readFont, readPalette, serve } from "./lib.mjs";

const pageDir = process.env.TW_PAGE_DIR;
const toolsDir = process.env.TW_TOOLS_DIR;
const sourceDir = process.env.TW_SOURCE_DIR;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "tw-web-test-"));
const Name = "Webby";

let server, chromium, page, game;
const consoleErrors = [];

before(async () => {
  server = await serve(pageDir);
  chromium = await launch();
  page = await chromium.browser.newPage();
  // Room for the screen at twice its size, and a touch screen as well as a mouse.
  await page.setViewport({ width: 1400, height: 950, hasTouch: true });
  page.on("console", (m) => m.type() === "error" && consoleErrors.push(m.text()));
  page.on("pageerror", (e) => consoleErrors.push(e.message));
  page.on("requestfailed", (r) => consoleErrors.push(`request failed: ${r.url()}`));
  page.on("dialog", (d) => d.accept());  // "Loading a score file replaces ..."
  game = new Game(page);
});

after(async () => {
  await chromium?.close();
  server?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// ---- Reading the board -------------------------------------------------------
// A die's face on rows 15..17: each pip is an upper half block.
function readDie(screen, col) {
  let pips = 0;
  for (let row = 15; row <= 17; ++row) for (let c = col; c < col + 7; ++c) pips += screen.rows[row - 1][c - 1] === "▀";
  return pips;
}
// Door d's frame has its top corner in row 2 while it stands.
const doorCorner = (screen, row, d) => screen.rows[row - 1][7 * d + 1];
const doorStands = (screen, d) => "┌╔".includes(doorCorner(screen, 2, d));
const doorIsDown = (screen, d) => "┌╔".includes(doorCorner(screen, 7, d)) && !doorStands(screen, d);

function doorsFor(total, standing) {
  for (let set = 2; set < 1024; set += 2) {
    const doors = [1, 2, 3, 4, 5, 6, 7, 8, 9].filter((d) => set & (1 << d));
    if (doors.every((d) => standing.includes(d)) && doors.reduce((a, b) => a + b, 0) === total) return doors;
  }
  return null;
}

// The cell's pixels on the canvas against the font and the palette.
async function checkCellPixels(screen, row, col, what) {
  const font = readFont(sourceDir), palette = readPalette(sourceDir);
  const ch = screen.codes[row - 1][col - 1], attr = screen.attrs[row - 1][col - 1];
  assert.equal(attr & 0x80, 0, `${what} should not blink`);
  const dots = await page.evaluate((x, y) => {
    const context = document.getElementById("canvas").getContext("2d");
    return Array.from(context.getImageData(x, y, 8, 16).data);
  }, (col - 1) * 8, (row - 1) * 16);
  const fg = palette[attr & 15], bg = palette[(attr >> 4) & 7];
  let inked = 0;
  for (let line = 0; line < 16; ++line)
    for (let dot = 0; dot < 8; ++dot) {
      const on = (font[ch * 16 + line] & (0x80 >> dot)) !== 0;
      inked += on;
      const want = on ? fg : bg;
      const i = (line * 8 + dot) * 4;
      const got = (dots[i] << 16) | (dots[i + 1] << 8) | dots[i + 2];
      assert.equal(got.toString(16), want.toString(16), `${what} (${row},${col}) dot ${dot},${line}`);
    }
  assert.ok(inked > 0, `${what} has a glyph with dots`);
}

// The date a score entering today gets: month in two columns, day with a 0.
function todayText() {
  const d = new Date();
  return `${String(d.getMonth() + 1).padStart(2, " ")}/${String(d.getDate()).padStart(2, "0")}/${d.getFullYear()}`;
}

async function throughTheShowScreens() {
  await game.waitFor("AnyKey-Continue");
  await game.click(12, 40);  // the first click also starts the page's sound
  await game.waitFor("This program is dedicated to my family");
  await game.key("Space");
}

async function enterOnePlayer() {
  await game.waitFor(" 1:");
  await game.type(Name);
  await game.key("Enter");
  await game.waitFor(" 2:");
  await game.key("Enter");
  await game.waitFor("Play against the PC?");
  await game.key("n");
  await game.waitGone("Play against the PC?");
}

// The top-ten window's lines, as [score, name, date]: the window's left edge
// is column 21, the score ends in column 31, the name starts in column 35
// and the date in column 47.
function topTenLines(screen) {
  const lines = [];
  for (let row = 6; row <= 15; ++row) {
    const text = screen.rows[row - 1];
    lines.push([Number(text.slice(28, 34).trim()), text.slice(34, 44).trim(), text.slice(46, 56).trim()]);
  }
  return lines;
}

async function downloadScoreFile(folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  await page.click("#download");
  const file = path.join(folder, "QUORAX.SCR");
  const deadline = Date.now() + 15000;
  while (!(fs.existsSync(file) && fs.statSync(file).size > 0)) {
    if (Date.now() > deadline) throw new Error("the score file was not downloaded");
    await new Promise((r) => setTimeout(r, 50));
  }
  await cdp.detach();
  return fs.readFileSync(file);
}

function nativeScoreFile(name, entries) {
  const file = path.join(work, name);
  execFileSync(path.join(toolsDir, "tw_write_score_file"), [file, ...entries.map((e) => e.join("|"))]);
  return fs.readFileSync(file);
}

// ---- The game ----------------------------------------------------------------
let finalScore = null;

// Plays a one-player game from its first prompt, pulling doors by digits and
// by clicks in turn, until "End Of Game" shows or the top-ten window comes
// and hooks.atTopTen(screen) says to stop.
async function playRounds(name, hooks = {}) {
  const seen = { rolls: 0, round: 0, pulledByDigit: 0, pulledByClick: 0 };
  const deadline = Date.now() + 240000;
  for (;;) {
    assert.ok(Date.now() < deadline, "the game did not end in time");
    const screen = await game.screen();
    const text = screen.rows.join("\n");
    if (text.includes("End Of Game")) return seen;
    seen.round = Math.max(seen.round, Number((text.match(/Round: (\d)/) || [0, 0])[1]));
    if (text.includes("Top Ten Scores!")) {
      if (hooks.atTopTen && (await hooks.atTopTen(screen))) return seen;
      await game.click(10, 40);  // a click on the window closes it
      await game.waitGone("Top Ten Scores!");
    } else if (text.includes(`Press ◄┘ for ${name}'s turn.`)) {
      await game.key("Enter");
      await game.waitGone(`Press ◄┘ for ${name}'s turn.`);
    } else if (text.includes("Press ◄┘ to roll!")) {
      if (hooks.beforeRoll) await hooks.beforeRoll(seen.rolls);
      await game.click(25, 15);  // "◄┘-Roll" on the legend
      await game.waitGone("Press ◄┘ to roll!");
      const s = await game.waitFor("◄┘-Done ←→↑↓-Select");
      ++seen.rolls;
      if (hooks.atSelection) await hooks.atSelection(s, seen.rolls);
      const dice = [readDie(s, 32), readDie(s, 41)];
      assert.ok(dice.every((d) => d >= 1 && d <= 6), `cannot read the dice: ${dice}`);
      const standing = [1, 2, 3, 4, 5, 6, 7, 8, 9].filter((d) => doorStands(s, d));
      const doors = doorsFor(dice[0] + dice[1], standing);
      if (!doors) {
        await game.key("Enter");
        await game.waitFor("End your turn?");
        await game.key("y");
        await game.waitGone("End your turn?");
        continue;
      }
      const byClicks = seen.rolls % 2 === 0;
      for (const d of doors) {
        if (byClicks) {
          await game.click(4, 7 * d + 5);
          ++seen.pulledByClick;
        } else {
          await game.key(String(d));
          ++seen.pulledByDigit;
        }
        await game.until(`door ${d} to come down`, (x) => doorIsDown(x, d));
      }
      if (byClicks) await game.click(16, 36);  // a click on the dice confirms
      else await game.key("Enter");
      await game.waitGone("◄┘-Done ←→↑↓-Select");
    } else {
      await new Promise((r) => setTimeout(r, 20));  // the count of a turn's score
    }
  }
}

// Tab, Shift-Tab and F1 reach the game and not the browser: the door cursor
// moves and comes back, the help opens, and the focus stays on the game.
async function checkKeysTheBrowserWouldTake(s) {
  const cursorAt = (x) => [1, 2, 3, 4, 5, 6, 7, 8, 9].find((d) => doorCorner(x, 2, d) === "╔" || doorCorner(x, 7, d) === "╔");
  const first = cursorAt(s);
  assert.ok(first, "the door cursor is on a door");
  await game.key("Tab");
  const moved = cursorAt(await game.until("the door cursor to move", (x) => cursorAt(x) !== first && x));
  await page.keyboard.down("Shift");
  await game.key("Tab");
  await page.keyboard.up("Shift");
  await game.until(`the door cursor back from ${moved}`, (x) => cursorAt(x) === first);
  await game.key("F1");
  await game.waitFor("◄┘-Done with help");
  await game.key("Enter");
  await game.waitFor("◄┘-Done ←→↑↓-Select");
  assert.equal(await page.evaluate(() => document.activeElement === document.body || document.activeElement.id === "canvas"), true,
    "the focus stayed on the game");
}

// The canvas as the compositor shows it: scaled by a whole number, every
// pixel one of the 16 colours (no smoothing between dots).
async function checkCrispScaling() {
  const { width, height, ratio } = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { width: r.width, height: r.height, ratio: window.devicePixelRatio };
  });
  const scale = (width * ratio) / 640;
  assert.ok(Number.isInteger(scale) && scale >= 2 && (height * ratio) / 400 === scale, `scaled by ${scale}`);
  const palette = new Set(readPalette(sourceDir));
  const shot = decodePng(await (await page.$("#canvas")).screenshot());
  const strays = new Set();
  for (let i = 0; i < shot.pixels.length; i += 4) {
    const rgb = (shot.pixels[i] << 16) | (shot.pixels[i + 1] << 8) | shot.pixels[i + 2];
    if (!palette.has(rgb)) strays.add(rgb.toString(16));
  }
  assert.deepEqual([...strays].slice(0, 5), [], "colours that are not the palette's");
}

// The pixels of a standing door's frame corner and big digit and of a pip.
async function checkBoardPixels(s) {
  const d = [1, 2, 3, 4, 5, 6, 7, 8, 9].find((x) => doorStands(s, x));
  await checkCellPixels(s, 2, 7 * d + 2, "a door's frame corner");
  let digit = null;  // the first inked cell inside the door's frame
  for (let row = 3; row <= 5 && !digit; ++row)
    for (let col = 7 * d + 3; col <= 7 * d + 6 && !digit; ++col) if (s.rows[row - 1][col - 1] !== " ") digit = [row, col];
  assert.ok(digit, "door digit found");
  await checkCellPixels(s, digit[0], digit[1], "a door's digit");
  let pip = null;
  for (let row = 15; row <= 17 && !pip; ++row)
    for (let col = 32; col < 39 && !pip; ++col) if (s.rows[row - 1][col - 1] === "▀") pip = [row, col];
  await checkCellPixels(s, pip[0], pip[1], "a die's pip");
}

test("one whole game by keys and clicks", async () => {
  // Sound on by the S letter in the address; the first roll at normal speed,
  // with its tones, then fast mode by the F command.
  await game.open(`${server.url}?S#test`);
  await throughTheShowScreens();
  await enterOnePlayer();

  let tonesAtNormalSpeed = 0, pixelsChecked = false;
  const { round, pulledByDigit, pulledByClick } = await playRounds(Name, {
    async beforeRoll(rolls) {
      if (rolls !== 1) return;
      await game.key("f");
      await game.waitFor("Fast mode on?");
      await game.key("y");
      await game.waitGone("Fast mode on?");
    },
    async atSelection(s, rolls) {
      if (rolls !== 1) return;
      tonesAtNormalSpeed = await page.evaluate(() => tumblewicketTest.tones());
      await checkBoardPixels(s);
      pixelsChecked = true;
      await checkKeysTheBrowserWouldTake(s);
    },
    async atTopTen(s) {
      const lines = topTenLines(s);
      assert.deepEqual(lines[0].slice(1), [Name, todayText()], "the new entry heads the list, dated today");
      finalScore = lines[0][0];
      return false;
    },
  });
  assert.equal(round, 5, "the game went through five rounds");
  assert.ok(pixelsChecked, "the pixels of a door and a die were checked");
  await checkCrispScaling();
  assert.ok(pulledByDigit > 0 && pulledByClick > 0, `doors pulled by digits ${pulledByDigit}, by clicks ${pulledByClick}`);
  assert.notEqual(finalScore, null, "the top-ten window came after the fifth turn");

  await game.key("Enter");
  await game.waitFor("Stats after game  1");
  await game.key("Enter");
  await game.waitFor("Play again?");
  await game.key("n");
  await game.waitFor("Thanks you for playing Tumblewicket!");
  await page.waitForSelector("#ended:not([hidden])");
  assert.ok(tonesAtNormalSpeed > 0, "the dice's tones reached Web Audio");
  assert.deepEqual(consoleErrors, []);
});

test("after a reload the entry is in the top ten, and the downloaded file is the native program's bytes", async () => {
  assert.notEqual(finalScore, null, "needs the game before");
  await Promise.all([page.waitForNavigation(), page.click("#again")]);  // "Play again" starts the page anew
  await game.open(page.url());
  await throughTheShowScreens();
  await enterOnePlayer();
  await game.waitFor("Press ◄┘ to roll!");
  // A still prompt asks for no frame at all.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const framesBefore = await page.evaluate(() => tumblewicketTest.frames().work.length);
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await page.evaluate(() => tumblewicketTest.frames().work.length), framesBefore, "frames at a still prompt");
  await game.key("t");
  const shown = topTenLines(await game.waitFor("Top Ten Scores!"));
  assert.deepEqual(shown[0], [finalScore, Name, todayText()]);
  assert.deepEqual(shown.slice(1).map((l) => l[0]), Array(9).fill(0), "the other nine lines are empty");
  await game.key("Enter");
  await game.waitGone("Top Ten Scores!");

  const downloaded = await downloadScoreFile(path.join(work, "download-1"));
  const native = nativeScoreFile("native.scr", [[finalScore, Name, todayText()]]);
  assert.equal(downloaded.length, 240);
  assert.deepEqual(downloaded, native);
  assert.deepEqual(consoleErrors, []);
});

test("a loaded score file replaces the list and the game starts again with it", async () => {
  const loaded = nativeScoreFile("loaded.scr", [[201, "Loaded", "01/02/2025"], [finalScore, Name, todayText()]]);
  const input = await page.$("#load");
  await Promise.all([page.waitForNavigation(), input.uploadFile(path.join(work, "loaded.scr"))]);
  await game.open(page.url());
  await throughTheShowScreens();
  await enterOnePlayer();
  await game.waitFor("Press ◄┘ to roll!");
  await game.key("t");
  const shown = topTenLines(await game.waitFor("Top Ten Scores!"));
  assert.deepEqual(shown.slice(0, 2), [[201, "Loaded", "01/02/2025"], [finalScore, Name, todayText()]]);
  await game.key("Enter");
  assert.deepEqual(await downloadScoreFile(path.join(work, "download-2")), loaded);

  // A file too short to be a score file is refused and changes nothing.
  fs.writeFileSync(path.join(work, "short.scr"), Buffer.alloc(100));
  await (await page.$("#load")).uploadFile(path.join(work, "short.scr"));
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("not a score file"));
  assert.deepEqual(await downloadScoreFile(path.join(work, "download-3")), loaded);
  assert.deepEqual(consoleErrors, []);
});

test("a page closed after a score entered the list has saved it", async () => {
  await game.open(`${server.url}?F#test`);
  await game.waitFor("AnyKey-Continue");
  await game.tap(12, 40);  // a finger is a click too
  await game.waitFor("This program is dedicated to my family");
  await game.tap(12, 40);
  await game.waitFor(" 1:");
  await game.type("Closer");
  await game.key("Enter");
  await game.waitFor(" 2:");
  await game.key("Enter");
  await game.waitFor("Play against the PC?");
  await game.key("n");
  let entered = false;
  await playRounds("Closer", {
    async atTopTen(s) {
      entered = topTenLines(s).some((l) => l[1] === "Closer");
      return true;
    },
  });
  assert.ok(entered, "the score entered the list");
  await page.reload();  // the farewell never came: the page went away at the window
  await game.open(page.url());
  const names = await page.evaluate(() => {
    const bytes = atob(localStorage.getItem("tumblewicket/QUORAX.SCR"));
    const out = [];
    for (let i = 0; i < 10; ++i) out.push(bytes.substr(i * 24 + 3, bytes.charCodeAt(i * 24 + 2)));
    return out;
  });
  assert.ok(names.includes("Closer"), `the saved list: ${names}`);
  assert.ok(names.includes("Loaded"), `the saved list keeps the loaded entries: ${names}`);
  assert.deepEqual(consoleErrors, []);
});

test("a damaged score file in storage stops the game with a report and is kept", async () => {
  await page.evaluate(() => localStorage.setItem("tumblewicket/QUORAX.SCR", "not base64 at all!"));
  await page.reload();
  await game.open(page.url());
  await throughTheShowScreens();
  await page.waitForSelector("#ended:not([hidden])");
  const report = await page.$eval("#report", (e) => e.textContent);
  assert.match(report, /QUORAX\.SCR/);
  assert.equal(await page.evaluate(() => localStorage.getItem("tumblewicket/QUORAX.SCR")), "not base64 at all!");
  assert.deepEqual(consoleErrors, []);
});
