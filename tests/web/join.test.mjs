// A page joins a shared game by the host's link: the host plays in a tmux
// pane on 127.0.0.1, the page opened by the link shows the same screen.
// Ann's name is typed on the page, the host's keyboard ends the list and
// adds the PC; the page, reloaded in between, takes Ann's seat back with
// its token and plays her turn with keys and clicks, and the pane shows
// what the page did. The host's keys in Ann's turn change nothing, and the
// page's in the PC's turn are dropped. A wrong code is refused with the
// host's reason; the end of the host's game ends the page's with its own,
// the last screen left standing, the page's storage untouched.
//
//   node --test tests/web/join.test.mjs   (TW_GAME: the native program, its test build's page beside it)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { Game, doorIsDown, doorStands, doorsFor, launch, readDie } from "./lib.mjs";

const gameProgram = process.env.TW_GAME;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "tw-web-join-"));
const TimeoutMs = 30000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// tmux keeps a cell written in the line-drawing set as its letter, marked
// (SO before, SI after in capture-pane -e): the text holds the glyph the
// pane shows for it instead, colours aside.
const LineGlyphs = { a: "▒", q: "─", x: "│", l: "┌", k: "┐", m: "└", j: "┘", t: "├", u: "┤", v: "┴", w: "┬", n: "┼" };
function shownText(captured) {
  const lines = (set) => set.split(/(\x1b\[[0-9;:]*m)/)
    .map((part) => (part.startsWith("\x1b") ? part : part.replace(/[aqxlkmjtuvwn]/g, (c) => LineGlyphs[c])))
    .join("");
  return captured.replace(/\x0e([^\x0f]*)\x0f?/g, (_, set) => lines(set)).replace(/\x1b\[[0-9;:]*m/g, "").replace(/ +$/gm, "");
}

// The host's terminal: an 80 x 25 tmux pane on a private server.
class Pane {
  constructor() { this.socket = `tw-web-join-${process.pid}`; }
  tmux(...args) { return execFileSync("tmux", ["-L", this.socket, "-f", "/dev/null", ...args], { encoding: "utf8" }); }
  start(command) {
    this.tmux("new-session", "-d", "-s", "host", "-x", "80", "-y", "25", command);
    this.tmux("set-option", "-g", "remain-on-exit", "on");
    this.tmux("set-option", "-g", "status", "off");
  }
  rows() { return shownText(this.tmux("capture-pane", "-t", "host:0.0", "-p", "-e")).split("\n").slice(0, 25); }
  keys(...keys) { this.tmux("send-keys", "-t", "host:0.0", ...keys); }
  async until(what, test) {
    const deadline = Date.now() + TimeoutMs;
    for (;;) {
      const rows = this.rows();
      if (test(rows)) return rows;
      if (Date.now() > deadline) throw new Error(`the host's pane: timed out waiting for ${what}\n${rows.join("\n")}`);
      await sleep(50);
    }
  }
  waitFor(text) { return this.until(`"${text}"`, (rows) => rows.join("\n").includes(text)); }
  // Until the pane has not changed for ms.
  async still(ms = 600) {
    let before = this.rows().join("\n");
    for (const deadline = Date.now() + TimeoutMs; Date.now() < deadline;) {
      await sleep(ms);
      const now = this.rows().join("\n");
      if (now === before) return;
      before = now;
    }
    throw new Error("the host's pane never came to rest");
  }
  stop() { try { this.tmux("kill-server"); } catch (e) { /* gone already */ } }
}

// A screen's text as both show it: a full block looks the same as a blank
// of its colour, and the terminal draws it so; no trailing blanks.
const asText = (rows) => rows.map((r) => r.replaceAll("█", " ").trimEnd());
const pageRows = (screen) => asText(screen.rows);
// The screen number the page says it joined as, once it has.
async function joinedAs() {
  await page.waitForFunction(() => /^Joined the game at /.test(document.getElementById("status").textContent), { timeout: TimeoutMs });
  const said = await page.$eval("#status", (e) => e.textContent);
  assert.match(said, /^Joined the game at 127\.0\.0\.1:\d+ as screen \d+\.$/);
  return Number(said.match(/screen (\d+)/)[1]);
}

let chromium, page, game, pane, link;
// What the page's own game keeps in the browser; a joined page leaves it be.
const OwnStorage = { "tumblewicket/QUORAX.SCR": "AAAA", "tumblewicket/note": "A note for the page's own game." };
const consoleErrors = [];

before(async () => {
  assert.ok(gameProgram && fs.existsSync(gameProgram), `no game program at ${gameProgram}`);
  const port = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const free = probe.address().port;
      probe.close(() => resolve(free));
    });
  });
  pane = new Pane();
  // The host keeps its score file in its own folder.
  pane.start(`cd ${work} && env TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME=${work} ${gameProgram} --host=127.0.0.1:${port}; echo EXIT=$?`);
  const shown = await pane.waitFor("Press Enter to start the game.");
  link = shown.join("\n").match(/Join from a browser: (http:\/\/127\.0\.0\.1:\d+\/#join=\S+)/)[1];
  pane.keys("Enter");
  chromium = await launch();
  page = await chromium.browser.newPage();
  await page.setViewport({ width: 1400, height: 950 });
  page.on("console", (m) => m.type() === "error" && consoleErrors.push(m.text()));
  page.on("pageerror", (e) => consoleErrors.push(e.message));
  game = new Game(page);
});

after(async () => {
  await chromium?.close();
  pane?.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

// The page and the pane show the same text (a blink may be in its other
// phase on one of them for a moment).
async function sameAsHost(what) {
  const deadline = Date.now() + TimeoutMs;
  for (;;) {
    const host = asText(pane.rows()), joined = pageRows(await game.screen());
    if (host.join("\n") === joined.join("\n")) return joined;
    if (Date.now() > deadline) assert.deepEqual(joined, host, `${what}: the page against the host's pane`);
    await sleep(50);
  }
}

// Keys and a click from a screen that may not answer: the prompt stays.
async function changesNothing(prompt, press) {
  await pane.still();
  await press();
  await pane.still();
  assert.ok(pane.rows().join("\n").includes(prompt), `"${prompt}" passed on input from the wrong screen`);
}

// The rest of a turn by the page's keys: a roll left unused and Yes to
// "End your turn?", or the roll that cannot be used.
async function endTurnByKeys() {
  const rolled = await game.until("the roll", (x) => /◄┘-Done ←→↑↓-Select|can't use this roll/.exec(x.rows.join("\n")));
  await game.key("Enter");
  if (rolled[0].includes("can't use")) return;
  await game.waitFor("End your turn?");
  await game.key("y");
}

test("the page joins by the link, gets its seat back after a reload and plays it", async () => {
  await game.open(link + "&test");
  assert.equal(await joinedAs(), 1);
  const buttons = await page.$$eval("#download, #loadbutton, #recording", (all) => all.map((b) => b.hidden));
  assert.deepEqual(buttons, [true, true, true], "the buttons of the page's own scores and recording show");
  // The title and the dedication from the host's keyboard, the name on the page.
  await pane.waitFor("Presents");
  pane.keys("Space");
  await pane.waitFor("This program is dedicated");
  pane.keys("Space");
  await game.waitFor(" 1:");
  await game.type("Ann");
  await game.key("Enter");
  await pane.waitFor(" 2:");
  pane.keys("Enter");
  await game.waitFor("Play against the PC?");

  // A reload between turns: the same tab, its token, its screen.
  await page.evaluate((own) => { for (const [key, value] of Object.entries(own)) localStorage.setItem(key, value); }, OwnStorage);
  await page.reload();
  assert.equal(await joinedAs(), 1);
  pane.keys("y");
  await game.waitFor("Press ◄┘ for Ann's turn.");
  await sameAsHost("Ann's prompt");
  await changesNothing("Press ◄┘ for Ann's turn.", () => pane.keys("Enter"));

  await game.key("Enter");
  let screen = await game.waitFor("Press ◄┘ to roll!");
  const [rollRow] = screen.rows.flatMap((r, i) => (r.includes("Press ◄┘ to roll!") ? [i + 1] : []));
  await game.click(rollRow, screen.rows[rollRow - 1].indexOf("roll!") + 1);  // the roll prompt's box
  screen = await game.waitFor("◄┘-Done ←→↑↓-Select");
  await sameAsHost("the roll");
  const doors = doorsFor(readDie(screen, 32) + readDie(screen, 41), [1, 2, 3, 4, 5, 6, 7, 8, 9]);
  // The first door by a click, the others by their digits, then Enter.
  await game.click(4, 7 * doors[0] + 5);
  for (const d of doors.slice(1)) await game.key(String(d));
  await pane.until(`doors ${doors} pulled down on the host`, (rows) => doors.every((d) => doorIsDown({ rows }, d)));
  await game.key("Enter");
  await pane.waitFor("Press ◄┘ to roll!");
  screen = await game.waitFor("Press ◄┘ to roll!");
  for (const d of doors) assert.ok(!doorStands(screen, d), `door ${d} is shut on the page`);
  assert.ok(!doorStands({ rows: pane.rows() }, doors[0]), "the door is shut on the host");
  await sameAsHost("the doors shut");
  await game.key("Enter");

  await endTurnByKeys();
  await pane.waitFor("Press ◄┘ for PC's turn.");
  await sameAsHost("the PC's prompt");

  // The PC's turn from the host's keyboard; the page's keys and clicks in
  // it are dropped, and none of them is left over for Ann's next prompt.
  pane.keys("Enter");
  await pane.until("the PC's turn to begin", (rows) => !rows.join("\n").includes("Press ◄┘ for PC's turn."));
  await game.key("Enter");
  await game.click(16, 36);
  await game.key("Enter");
  assert.ok(!pane.rows().join("\n").includes("Press ◄┘ for Ann's turn."), "the PC's turn was over before the page's keys");
  await pane.waitFor("Press ◄┘ for Ann's turn.");
  await pane.still();
  assert.ok(pane.rows().join("\n").includes("Press ◄┘ for Ann's turn."), "a key from the PC's turn answered Ann's prompt");
  await sameAsHost("Ann's second prompt");
  await game.key("Enter");
  await game.waitFor("Press ◄┘ to roll!");
  await game.key("Enter");
  await endTurnByKeys();
  await pane.waitFor("Press ◄┘ for PC's turn.");
  assert.deepEqual(consoleErrors, []);
});

test("a wrong code is refused with the host's reason on the status line", async () => {
  const other = await chromium.browser.newPage();
  try {
    await other.goto(link.replace(/#join=.*/, "#join=0000-not-the-code"));
    await other.waitForFunction(() => document.getElementById("status").textContent === "The join code is wrong.", {
      timeout: TimeoutMs,
    });
  } finally {
    await other.close();
  }
});

test("the host's end ends the page with its reason, the last screen standing, its storage untouched", async () => {
  // The exit question is the host's alone, between turns or in the PC's.
  pane.keys("Escape");
  await pane.waitFor("Exit Tumblewicket?");
  pane.keys("y");
  await pane.until("the host to end", (rows) => rows.includes("EXIT=0"));
  await page.waitForFunction(() => document.getElementById("status").textContent === "The game has ended.", {
    timeout: TimeoutMs,
  });
  assert.ok(await page.evaluate(() => tumblewicketTest.ended()));
  assert.ok(pageRows(await game.screen()).some((r) => r.trim() !== ""), "the page's screen was cleared");
  assert.ok(await page.$eval("#ended", (e) => e.hidden), "a joined page offers no game of its own");
  const stored = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
  assert.deepEqual(stored, OwnStorage, "the joined page touched the page's own storage");
  assert.deepEqual(consoleErrors, []);
});
