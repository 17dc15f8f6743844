// The web page in headless Chromium, played as a person would: one whole
// game by keys and clicks, the screen's pixels against the font and the
// palette, the score file kept across a reload, downloaded and compared
// with the native program's bytes, a score file loaded from disk (also in
// the middle of a run), a damaged or unusable storage, and no error in the
// browser's console at any point.
//
//   node --test tests/web/browser.test.mjs   (TW_PAGE_DIR, TW_TOOLS_DIR, TW_SOURCE_DIR set)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { Game, decodePng, doorCorner, doorStands, download, launch, nextFrames, playRounds, readFont, readPalette, serve, topTenLines } from "./lib.mjs";

const pageDir = process.env.TW_PAGE_DIR;
const toolsDir = process.env.TW_TOOLS_DIR;
const sourceDir = process.env.TW_SOURCE_DIR;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "tw-web-test-"));
const Name = "Webby";

let server, chromium, page, game;
const consoleErrors = [];
const dialogs = [];

before(async () => {
  server = await serve(pageDir);
  chromium = await launch();
  page = await chromium.browser.newPage();
  // A desktop with room for the screen at twice its size.
  await page.setViewport({ width: 1400, height: 950 });
  page.on("console", (m) => m.type() === "error" && consoleErrors.push(m.text()));
  page.on("pageerror", (e) => consoleErrors.push(e.message));
  page.on("requestfailed", (r) => consoleErrors.push(`request failed: ${r.url()}`));
  page.on("dialog", (d) => {  // "Loading a score file replaces ..."
    dialogs.push(d.message());
    d.accept();
  });
  game = new Game(page);
});

after(async () => {
  await chromium?.close();
  server?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The cell's pixels on the canvas against the font and the palette (with
// the mouse pointer on it, in its inverted colours).
async function checkCellPixels(screen, row, col, what, pointer = false) {
  const font = readFont(sourceDir), palette = readPalette(sourceDir);
  const ch = screen.codes[row - 1][col - 1], attr = screen.attrs[row - 1][col - 1];
  assert.equal(attr & 0x80, 0, `${what} should not blink`);
  const dots = await page.evaluate((x, y) => {
    const context = document.getElementById("canvas").getContext("2d");
    return Array.from(context.getImageData(x, y, 8, 16).data);
  }, (col - 1) * 8, (row - 1) * 16);
  const shown = pointer ? (attr & 0x77) ^ 0x77 : attr;
  const fg = palette[shown & 15], bg = palette[(shown >> 4) & 7];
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

// Every pixel of the canvas is the font's and the palette's for the cell it
// belongs to, as the page drew it before it had a pointer, a touch mode or
// a text mirror: nothing else is drawn on a desktop (blinking cells may be
// in either phase).
async function checkWholeCanvas(what) {
  await game.painted();
  const screen = await game.screen();
  const font = readFont(sourceDir), palette = readPalette(sourceDir);
  const dots = Buffer.from(await page.evaluate(() => {
    const data = document.getElementById("canvas").getContext("2d").getImageData(0, 0, 640, 400).data;
    let binary = "";
    for (let i = 0; i < data.length; i += 4) binary += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return btoa(binary);
  }), "base64");
  for (let row = 1; row <= 25; ++row)
    for (let col = 1; col <= 80; ++col) {
      const ch = screen.codes[row - 1][col - 1], attr = screen.attrs[row - 1][col - 1];
      const bg = palette[(attr >> 4) & 7], fgs = attr & 0x80 ? [palette[attr & 15], bg] : [palette[attr & 15]];
      const matches = fgs.some((fg) => {
        for (let line = 0; line < 16; ++line)
          for (let dot = 0; dot < 8; ++dot) {
            const i = (((row - 1) * 16 + line) * 640 + (col - 1) * 8 + dot) * 3;
            const want = font[ch * 16 + line] & (0x80 >> dot) ? fg : bg;
            if (((dots[i] << 16) | (dots[i + 1] << 8) | dots[i + 2]) !== want) return false;
          }
        return true;
      });
      assert.ok(matches, `${what}: cell (${row},${col}) "${screen.rows[row - 1][col - 1]}" is not drawn as its glyph and colours`);
    }
}

// Nothing lies over the page's buttons and the screen is whole, in windows
// of a few desktop sizes: a click at a button's centre reaches the button.
async function checkButtonsUncovered(ids) {
  for (const [width, height] of [[1920, 969], [1400, 950], [2560, 1300], [600, 400]]) {
    await page.setViewport({ width, height });
    await nextFrames(page);
    const seen = await page.evaluate((ids) => {
      const hits = ids.map((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        const e = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return e ? e.id : null;
      });
      const c = document.getElementById("canvas").getBoundingClientRect();
      return { hits, canvas: [c.left, c.top, c.right, c.bottom], view: [innerWidth, innerHeight] };
    }, ids);
    assert.deepEqual(seen.hits, ids, `${width} x ${height}: what a click at each button's centre hits`);
    const [left, top, right, bottom] = seen.canvas;
    assert.ok(left >= 0 && top >= 0 && right <= seen.view[0] && bottom <= seen.view[1], `${width} x ${height}: the canvas at ${seen.canvas}`);
  }
  await page.setViewport({ width: 1400, height: 950 });
}

// The date a score entering today gets: month in two columns (a space
// before 1 to 9), day with a 0. The top ten's fields are read trimmed, so
// the checks of the screen trim it too.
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

const enterOnePlayer = () => game.enterOnePlayer(Name);

async function downloadScoreFile(folder, button = "#download", name = "QUORAX.SCR") {
  return (await download(page, button, folder, { name })).bytes;
}

function nativeScoreFile(name, entries) {
  const file = path.join(work, name);
  execFileSync(path.join(toolsDir, "tw_write_score_file"), [file, ...entries.map((e) => e.join("|"))]);
  return fs.readFileSync(file);
}

let finalScore = null;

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
  await game.painted();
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
  const { round, pulledByDigit, pulledByClick } = await playRounds(game, Name, {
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
      assert.deepEqual(lines[0].slice(1), [Name, todayText().trim()], "the new entry heads the list, dated today");
      finalScore = lines[0][0];
      return false;
    },
  });
  assert.equal(round, 5, "the game went through five rounds");
  assert.ok(pixelsChecked, "the pixels of a door and a die were checked");
  await checkCrispScaling();
  assert.ok(pulledByDigit > 0 && pulledByClick > 0, `doors pulled by digits ${pulledByDigit}, by clicks ${pulledByClick}`);
  assert.notEqual(finalScore, null, "the top-ten window came after the fifth turn");

  await game.endTheRun();
  await game.waitFor("Thanks you for playing Tumblewicket!");
  assert.ok(tonesAtNormalSpeed > 0, "the dice's tones reached Web Audio");
  await checkButtonsUncovered(["download", "loadbutton", "recording", "again"]);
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
  await nextFrames(page);
  const framesBefore = await page.evaluate(() => tumblewicketTest.frames().work.length);
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await page.evaluate(() => tumblewicketTest.frames().work.length), framesBefore, "frames at a still prompt");
  await game.key("t");
  const shown = topTenLines(await game.waitFor("Top Ten Scores!"));
  assert.deepEqual(shown[0], [finalScore, Name, todayText().trim()]);
  assert.deepEqual(shown.slice(1).map((l) => l[0]), Array(9).fill(0), "the other nine lines are empty");
  await game.key("Enter");
  await game.waitGone("Top Ten Scores!");

  const downloaded = await downloadScoreFile(path.join(work, "download-1"));
  const native = nativeScoreFile("native.scr", [[finalScore, Name, todayText()]]);
  assert.equal(downloaded.length, 240);
  assert.deepEqual(downloaded, native);
  assert.deepEqual(consoleErrors, []);
});

test("on a desktop the canvas shows the cells alone, the game's pointer where the mouse is, and the page's keys reach every control", async () => {
  // At the roll prompt of the game before, the mouse off the canvas.
  await page.mouse.move(2, 2);
  await checkWholeCanvas("the roll prompt");
  await game.key("F1");
  await game.waitFor("◄┘-Done with help");
  await checkWholeCanvas("a help window");
  await game.key("Enter");
  await game.waitFor("Press ◄┘ to roll!");
  await game.key("Escape");
  await game.waitFor("Exit Tumblewicket?");
  await checkWholeCanvas("the exit question");
  await game.key("n");
  await game.waitGone("Exit Tumblewicket?");
  await game.key("t");
  await game.waitFor("Top Ten Scores!");
  await checkWholeCanvas("the top ten");
  await game.key("Enter");
  const prompt = await game.waitFor("Press ◄┘ to roll!");

  // The pointer: the cell under the mouse in inverted colours, its
  // neighbours as they are, no browser arrow over the canvas.
  await game.atPrompt();
  await page.mouse.move(game.box.x + (39.5 * game.box.width) / 80, game.box.y + (9.5 * game.box.height) / 25);
  await game.painted();
  await checkCellPixels(prompt, 10, 40, "the cell under the pointer", true);
  await checkCellPixels(prompt, 10, 41, "the cell beside the pointer");
  assert.equal(await page.$eval("#canvas", (c) => getComputedStyle(c).cursor), "none");
  await page.mouse.move(2, 2);
  await checkWholeCanvas("the roll prompt with the mouse gone");

  // F2 takes the focus to the buttons, where Tab goes round them, and back;
  // the game's keys still reach the game.
  await page.focus("#canvas");
  await game.key("F2");
  const focused = () => page.evaluate(() => document.activeElement.id);
  assert.equal(await focused(), "download");
  const reached = [];
  for (let i = 0; i < 2; ++i) {
    await game.key("Tab");
    reached.push(await focused());
  }
  await page.keyboard.down("Shift");
  await game.key("Tab");
  await page.keyboard.up("Shift");
  reached.push(await focused());
  assert.deepEqual(reached, ["loadbutton", "showtext", "loadbutton"], "Tab and Shift-Tab go through the page's buttons");
  await game.key("F2");
  assert.equal(await focused(), "canvas");
  await game.key("t");
  await game.waitFor("Top Ten Scores!");
  await game.key("Enter");
  await game.waitGone("Top Ten Scores!");

  // F4 shows the screen's 25 rows of text, Esc goes back to the game and
  // is not the game's.
  await game.key("F4");
  const rows = await page.$eval("#screenrows", (e) => e.textContent.split("\n"));
  assert.equal(rows.length, 25);
  assert.ok(rows.some((r) => r.includes("Press ◄┘ to roll!")), rows.join("\n"));
  assert.equal(await focused(), "screenrows");
  await game.key("Escape");
  assert.equal(await page.$eval("#screentext", (e) => e.hidden), true);
  assert.equal(await focused(), "canvas");
  await new Promise((r) => setTimeout(r, 300));
  assert.ok(!(await game.text()).includes("Exit Tumblewicket?"), "Esc closed the text, not the game");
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
  assert.deepEqual(shown.slice(0, 2), [[201, "Loaded", "01/02/2025"], [finalScore, Name, todayText().trim()]]);
  await game.key("Enter");
  assert.deepEqual(await downloadScoreFile(path.join(work, "download-2")), loaded);

  // A file of any other size than a score file's is refused and changes nothing.
  for (const size of [100, 241, 5000]) {
    const name = `size-${size}.scr`;
    fs.writeFileSync(path.join(work, name), Buffer.from(Array.from({ length: size }, (_, i) => (i * 37 + 11) & 0xff)));
    await (await page.$("#load")).uploadFile(path.join(work, name));
    await page.waitForFunction((n) => document.getElementById("status").textContent.includes(`${n} is not a score file`), {}, name);
    assert.match(await page.$eval("#status", (e) => e.textContent), new RegExp(`has ${size} bytes, not 240`));
    assert.deepEqual(await downloadScoreFile(path.join(work, `download-${size}`)), loaded);
  }
  assert.deepEqual(consoleErrors, []);
});

test("a score file loaded after a game keeps that game's entry", async () => {
  await game.open(`${server.url}?F#test`);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await game.open(page.url());
  await throughTheShowScreens();
  await enterOnePlayer();
  await playRounds(game, Name);  // up to "End Of Game": the game's entry is saved by now
  const loaded = nativeScoreFile("after-a-game.scr", [[250, "Loaded", "01/02/2025"], [1, "Low", "01/02/2025"]]);
  dialogs.length = 0;
  await Promise.all([page.waitForNavigation(), (await page.$("#load")).uploadFile(path.join(work, "after-a-game.scr"))]);
  await game.open(page.url());
  const names = await game.storedNames();
  assert.equal(names[0], "Loaded");
  assert.ok(names.slice(1, 3).includes(Name), `the game's entry is in the loaded list: ${names}`);
  assert.ok(names.includes("Low"), `the loaded list keeps its own entries: ${names}`);
  assert.equal(dialogs.length, 1);
  assert.match(dialogs[0], /entries this run's games made are entered into it/);
  assert.match(await page.$eval("#status", (e) => e.textContent), /with 1 entry of the last run entered into it/);
  assert.deepEqual(consoleErrors, []);
});

test("a page closed after a score entered the list has saved it", async () => {
  await page.setViewport({ width: 1400, height: 950, hasTouch: true });
  await game.open(`${server.url}?F#test`);
  await game.waitFor("AnyKey-Continue");
  await game.tap(12, 40);  // a finger is a click too
  await game.waitFor("This program is dedicated to my family");
  await game.tap(12, 40);
  await game.enterOnePlayer("Closer");
  let entered = false;
  await playRounds(game, "Closer", {
    async atTopTen(s) {
      entered = topTenLines(s).some((l) => l[1] === "Closer");
      return true;
    },
  });
  assert.ok(entered, "the score entered the list");
  await page.reload();  // the farewell never came: the page went away at the window
  await game.open(page.url());
  const names = await game.storedNames();
  assert.ok(names.includes("Closer"), `the saved list: ${names}`);
  assert.ok(names.includes("Loaded"), `the saved list keeps the loaded entries: ${names}`);
  await page.setViewport({ width: 1400, height: 950 });
  assert.deepEqual(consoleErrors, []);
});

test("Esc then Yes in a game leaves through the farewell", async () => {
  await game.open(`${server.url}?F#test`);
  await game.passShowScreens();
  await game.enterOnePlayer("Leaver");
  await game.waitFor("Press ◄┘ to roll!");
  await game.atPrompt();
  await game.key("Escape");
  await game.waitFor("Exit Tumblewicket?");
  await game.key("y");
  await game.waitFor("Thanks you for playing Tumblewicket!");
  await page.waitForSelector("#ended:not([hidden])");
  assert.deepEqual(consoleErrors, []);
});

test("a damaged score file in storage stops the game with a report and is kept", async () => {
  await page.evaluate(() => localStorage.setItem("tumblewicket/QUORAX.SCR", "not base64 at all!"));
  await page.reload();
  await game.open(page.url());
  await throughTheShowScreens();
  await page.waitForSelector("#ended:not([hidden])");
  const report = await page.$eval("#report", (e) => e.textContent);
  assert.match(report, /QUORAX\.SCR in this browser's storage/);
  assert.match(report, /keep it as a download and start a new list with the button under the screen/);
  assert.equal(await page.evaluate(() => localStorage.getItem("tumblewicket/QUORAX.SCR")), "not base64 at all!");

  // One click keeps the damaged bytes and starts a new list.
  const [kept] = await Promise.all([
    downloadScoreFile(path.join(work, "damaged"), "#mend", "QUORAX-damaged.SCR"),
    page.waitForNavigation(),
  ]);
  assert.equal(kept.toString("latin1"), "not base64 at all!");
  await game.open(page.url());
  assert.equal(await page.evaluate(() => localStorage.getItem("tumblewicket/QUORAX.SCR")), null);
  assert.match(await page.$eval("#status", (e) => e.textContent), /damaged list is in your downloads as QUORAX-damaged\.SCR/);
  await throughTheShowScreens();
  await game.waitFor(" 1:");
  assert.deepEqual(consoleErrors, []);
});

// Storage that cannot be used: the page says so at its start, and the
// list of a finished game is offered as a download, in a browser's words.
test("without storage the page warns at its start and offers the list as a download", async () => {
  const own = await chromium.browser.newPage();
  const [mainPage, mainGame] = [page, game];
  try {
    await own.setViewport({ width: 1400, height: 950 });
    own.on("pageerror", (e) => consoleErrors.push(e.message));
    await own.evaluateOnNewDocument(() => {
      Object.defineProperty(window, "localStorage", {
        configurable: true,
        get() { throw new DOMException("The page may not keep data", "SecurityError"); },
      });
    });
    [page, game] = [own, new Game(own)];
    await game.open(`${server.url}?F#test`);
    assert.match(await page.$eval("#status", (e) => e.textContent), /does not let the page keep data/);
    await throughTheShowScreens();
    await enterOnePlayer();
    await playRounds(game, Name);
    // The save after the game cannot happen: the run goes on to its end,
    // where the failure is reported.
    await game.endTheRun();
    const report = await page.$eval("#report", (e) => e.textContent);
    assert.match(report, /QUORAX\.SCR in this browser's storage/);
    assert.match(report, /let this site keep data in the browser/);
    assert.match(report, /kept in a download \(the button under the screen\)/);
    assert.doesNotMatch(report, /\/home\/|make it a file/);
    const spare = await downloadScoreFile(path.join(work, "spare"), "#keep");
    assert.equal(spare.length, 240);
    assert.equal(spare.toString("latin1", 3, 3 + spare[2]), Name);
  } finally {
    [page, game] = [mainPage, mainGame];
    await own.close();
  }
  assert.deepEqual(consoleErrors, []);
});

test("full storage is warned of at the page's start", async () => {
  const own = await chromium.browser.newPage();
  try {
    await own.evaluateOnNewDocument(() => {
      Storage.prototype.setItem = () => { throw new DOMException("full", "QuotaExceededError"); };
    });
    const ownGame = new Game(own);
    await ownGame.open(`${server.url}?F#test`);
    assert.match(await own.$eval("#status", (e) => e.textContent), /does not let the page keep data/);
  } finally {
    await own.close();
  }
});
