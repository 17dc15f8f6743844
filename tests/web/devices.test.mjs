// The page for every player, in headless Chromium: phones and tablets
// (device emulation, portrait and landscape, a game by taps alone with a
// name typed through the text input), play without the network after one
// visit, two builds' files never mixed by the cache, and the text mirror in
// the accessibility tree.
//
//   node --test tests/web/devices.test.mjs   (TW_PAGE_DIR set)
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { KnownDevices } from "puppeteer-core";
import { cellOf, doorStands, doorsFor, nextFrames, playRounds, readDie, readPalette, serve, topTenLines } from "./lib.mjs";
import { browserSuite } from "./suite.mjs";

const pageDir = process.env.TW_PAGE_DIR;
const sourceDir = process.env.TW_SOURCE_DIR;
const suite = browserSuite("devices");
const openPage = (view) => suite.openPage(view);

// The screen with its border lies wholly in the viewport at 8:5 and takes
// most of the room the page's bars leave it; the page neither scrolls nor
// zooms. Returns the canvas's size.
async function checkFits(page, what) {
  const m = await page.evaluate(() => {
    const c = document.getElementById("canvas").getBoundingClientRect();
    const s = document.getElementById("screen").getBoundingClientRect();
    const bars = ["keys", "bar", "ended"].map((id) => document.getElementById(id)).filter(Boolean)
      .reduce((h, e) => h + (e.hidden ? 0 : e.offsetHeight), 0);
    const root = document.scrollingElement;
    return {
      canvas: [c.width, c.height], screen: [s.left, s.top, s.right, s.bottom], view: [innerWidth, innerHeight], bars,
      scroll: [scrollX, scrollY, root.scrollWidth, root.scrollHeight], zoom: visualViewport.scale,
    };
  });
  const [left, top, right, bottom] = m.screen, [width, height] = m.view;
  const at = `${what}: screen at ${m.screen.map((x) => x.toFixed(1))} in ${width} x ${height}`;
  assert.ok(left >= -0.01 && top >= -0.01 && right <= width + 0.01 && bottom <= height + 0.01, at);
  assert.ok(Math.abs(m.canvas[0] / m.canvas[1] - 1.6) < 0.01, `${what}: canvas ${m.canvas}`);
  const room = Math.min(width, ((height - m.bars) * 640) / 400);
  assert.ok(m.canvas[0] >= 0.75 * room, `${what}: canvas ${m.canvas[0]} wide where ${room.toFixed(0)} would fit`);
  assert.deepEqual(m.scroll, [0, 0, width, height], `${what}: the page scrolled or overflows`);
  assert.equal(m.zoom, 1, `${what}: the page zoomed`);
  return m.canvas;
}

const Turns = [
  ["Pixel 5", "Pixel 5 landscape"],
  ["iPad Mini", "iPad Mini landscape"],
];

test("on phones and tablets the screen fits whole in portrait and landscape, and turning re-fits it without a reload", async () => {
  for (const [portrait, landscape] of Turns) {
    const { page, game, errors } = await openPage(KnownDevices[portrait]);
    await game.open(`${suite.url}#test`);
    await page.evaluate(() => { window.sameLoad = true; });
    const first = await checkFits(page, portrait);
    assert.equal(await page.$eval("#keys", (e) => e.hidden), false, `${portrait}: the bar of missing keys shows`);
    await page.emulate(KnownDevices[landscape]);
    await nextFrames(page);
    await checkFits(page, landscape);
    await page.emulate(KnownDevices[portrait]);
    await nextFrames(page);
    assert.deepEqual(await checkFits(page, `${portrait} again`), first, `${portrait}: the same size after turning back`);
    assert.equal(await page.evaluate(() => window.sameLoad), true, "no reload");
    // A long press opens no menu of the browser's over the screen.
    assert.equal(await page.$eval("#canvas", (c) => c.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }))), false);
    assert.deepEqual(errors, []);
    await page.close();
  }
  // A small desktop window: the screen whole, scaled down; no touch keys.
  const { page, game } = await openPage({ width: 600, height: 400 });
  await game.open(`${suite.url}#test`);
  await checkFits(page, "600 x 400");
  assert.equal(await page.$eval("#keys", (e) => e.hidden), true, "no touch keys on a desktop");
  await page.close();
});

test("a game played by taps alone on a phone, a name typed through its keyboard, reaches the top ten", async () => {
  const { page, game, errors } = await openPage(KnownDevices["Pixel 5"]);
  const Name = "Zoé";
  await game.open(`${suite.url}?F#test`);
  await game.passShowScreens({ taps: true });
  await game.waitFor(" 1:");
  await game.atPrompt();
  const focused = () => page.evaluate(() => document.activeElement.id);
  assert.equal(await focused(), "typing", "the text input has the focus, so the phone's keyboard is up");
  // As a phone's keyboard types: text put into the input, no key events.
  for (const ch of Name) await page.keyboard.sendCharacter(ch);
  await game.waitFor(` 1:${Name}`);
  await page.keyboard.press("Enter");
  await game.waitFor(" 2:");
  await page.keyboard.press("Enter");
  const question = await game.waitFor("Play against the PC?");
  await game.atPrompt();
  assert.notEqual(await focused(), "typing", "the keyboard went away with the text");
  const no = cellOf(question, question.rows.findIndex((r) => r.includes("Yes  No")) + 1, "No");
  await game.tap(...no);
  await game.waitGone("Play against the PC?");

  let entered = null, helpByKeyBar = false;
  await playRounds(game, Name, {
    everyStep: () => checkFits(page, "a step of the game"),
    async beforeRoll(rolls) {
      if (rolls !== 0) return;
      await game.atPrompt();
      await page.tap('#keys [data-key="F1"]');  // F1 from the bar of missing keys
      const help = await game.waitFor("◄┘-Done with help");
      await game.tap(...cellOf(help, 25, "◄┘"));
      await game.waitFor("Press ◄┘ to roll!");
      helpByKeyBar = true;
      // The bar's ⌨ keeps the keyboard up for a command letter: B, the
      // imitation DOS screen, which waits for typed text and leaves on "go".
      await game.atPrompt();
      await page.tap("#keyboard");
      assert.equal(await focused(), "typing", "⌨ brought the keyboard up");
      await page.keyboard.sendCharacter("b");
      await game.waitFor("C>");
      for (const ch of "go") await page.keyboard.sendCharacter(ch);
      await game.waitFor("C>go");
      await page.keyboard.press("Enter");
      await game.waitFor("Press ◄┘ to roll!");
      await game.atPrompt();
      await page.tap("#keyboard");
      assert.notEqual(await focused(), "typing", "⌨ again put the keyboard away");
    },
    async atTopTen(s) {
      entered = topTenLines(s).find((l) => l[1] === Name);
      return false;
    },
  }, { taps: true });
  assert.ok(helpByKeyBar, "the key bar's F1 opened the help");
  assert.ok(entered, "the score entered the top ten under the typed name");
  assert.deepEqual(errors, []);
  await page.close();
});

test("a finger leaves no pointer on the screen", async () => {
  // A tablet whose screen is painted at 640 x 400, so its cells can be read.
  const { page, game, errors } = await openPage(KnownDevices["iPad Mini landscape"]);
  await game.open(`${suite.url}#test`);
  assert.equal(await page.$eval("#canvas", (c) => c.width), 640);
  await game.passShowScreens({ taps: true });
  await game.waitFor(" 1:");
  await game.tap(20, 40);  // the game shows its pointer at this wait
  await game.painted();
  const screen = await game.screen();
  const palette = readPalette(sourceDir), attr = screen.attrs[19][39];
  const colours = await page.evaluate(() => {
    const d = document.getElementById("canvas").getContext("2d").getImageData(39 * 8, 19 * 16, 8, 16).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return [...seen];
  });
  const own = [palette[attr & 15], palette[(attr >> 4) & 7]];
  assert.ok(colours.every((c) => own.includes(c)), `the tapped cell shows ${colours.map((c) => c.toString(16))}, not its own colours`);
  assert.equal(await page.$eval("#canvas", (c) => getComputedStyle(c).cursor), "auto", "the arrow is not hidden on a touch device");
  assert.deepEqual(errors, []);
  await page.close();
});

// The screen's words as the accessibility tree has them.
async function accessibleText(page) {
  const names = [];
  const walk = (node) => {
    if (node.name) names.push(node.name);
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot());
  return names.join("\n");
}

async function untilAccessible(page, what, test) {
  const deadline = Date.now() + 15000;
  for (;;) {
    const text = await accessibleText(page);
    if (test(text)) return text;
    if (Date.now() > deadline) throw new Error(`the accessibility tree never held ${what}:\n${text}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

test("the accessibility tree holds the prompt, the dice and the doors at each prompt of a turn, and the live region changes when the roll comes", async () => {
  const { page, game, errors } = await openPage({ width: 1400, height: 950 });
  await game.open(`${suite.url}?F#test`);
  await game.passShowScreens();
  await game.waitFor(" 1:");
  await untilAccessible(page, "the names prompt", (t) => t.includes("Player Names") && t.includes("keys: Enter-Done with name F1-Help"));
  await game.type("Ann");
  await game.key("Enter");
  await game.waitFor(" 2:");
  await game.key("Enter");
  await game.waitFor("Play against the PC?");
  await untilAccessible(page, "the question and its choices", (t) => t.includes("Play against the PC?") && t.includes("Yes No, selected: Yes"));
  await game.key("n");
  await game.waitFor("Press ◄┘ to roll!");
  await untilAccessible(page, "the roll prompt", (t) =>
    t.includes("doors standing: 1 2 3 4 5 6 7 8 9; shut: none") && t.includes("Press Enter to roll!") && t.includes("Ann 0") &&
    t.includes("keys: Enter-Roll"));

  // Every change of the live region, with what it held then.
  await page.evaluate(() => {
    const mirror = document.getElementById("mirror");
    window.mirrorChanges = [];
    new MutationObserver(() => mirrorChanges.push(mirror.innerText)).observe(mirror, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  await game.key("Enter");
  const s = await game.waitFor("◄┘-Done ←→↑↓-Select");
  const dice = [readDie(s, 32), readDie(s, 41)];
  await untilAccessible(page, `the dice ${dice}`, (t) => t.includes(`dice: ${dice[0]} and ${dice[1]}`) && t.includes("door cursor on 1"));
  const changes = await page.evaluate(() => mirrorChanges);
  assert.ok(changes.some((c) => c.includes(`dice: ${dice[0]} and ${dice[1]}`)), "the live region changed with the roll");

  // Doors pulled are down, not yet shut; confirmed, they are shut.
  const doors = doorsFor(dice[0] + dice[1], [1, 2, 3, 4, 5, 6, 7, 8, 9]);
  for (const d of doors) await game.key(String(d));
  await untilAccessible(page, `doors ${doors} pulled down`, (t) => t.includes(`; shut: none; pulled down: ${doors.join(" ")}`));
  await game.key("Enter");
  await game.waitFor("Press ◄┘ to roll!");
  const standing = [1, 2, 3, 4, 5, 6, 7, 8, 9].filter((d) => !doors.includes(d)).join(" ");
  await untilAccessible(page, `doors ${doors} shut`, (t) => t.includes(`doors standing: ${standing}; shut: ${doors.join(" ")}`));
  const after = await game.screen();
  assert.ok(doors.every((d) => !doorStands(after, d)), "the screen shows the doors down as the mirror says");
  assert.deepEqual(errors, []);
  await page.close();
});

// The build a page was loaded from: its index.html's stamp and page.js's.
const loadedBuild = (page) => page.evaluate(() => [document.querySelector('meta[name="tw-build"]').content, window.pageBuildMark || null]);

async function untilControlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
}

test("after one visit the page plays a game without the network and saves its score; the browser may install it", async () => {
  const site = await serve(pageDir);
  const { page, game, errors } = await openPage({ width: 1400, height: 950 });
  await game.open(`${site.url}?F#test`);
  await untilControlled(page);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, [], "the browser may offer to install the page");
  await cdp.detach();

  // No network at all: the browser offline and the server gone.
  site.close();
  await page.setOfflineMode(true);
  await page.reload();
  await game.open(page.url());
  await game.passShowScreens();
  await game.enterOnePlayer("Offline");
  let entered = false;
  await playRounds(game, "Offline", {
    async atTopTen(s) {
      entered = topTenLines(s).some((l) => l[1] === "Offline");
      return false;
    },
  });
  assert.ok(entered, "the score entered the top ten");
  await game.endTheRun();
  const saved = await page.evaluate(() => atob(localStorage.getItem("tumblewicket/QUORAX.SCR") || ""));
  assert.ok(saved.includes("Offline"), "the score file in local storage holds the game");
  await page.setOfflineMode(false);
  assert.deepEqual(errors.filter((e) => !e.includes("ERR_INTERNET_DISCONNECTED")), []);
  await page.close();
});

test("a new build replaces the old on the next visit, and no load mixes the files of two builds", async () => {
  // Two builds of the page in one folder, one after the other: the same
  // files, with page.js marking its build and a stamp of its own.
  const folder = path.join(suite.work, "site");
  const stampOf = (dir) => fs.readFileSync(path.join(dir, "index.html"), "utf8").match(/tw-build" content="([0-9a-f]+)"/)[1];
  const real = stampOf(pageDir);
  const put = (mark, stamp) => {
    fs.rmSync(folder, { recursive: true, force: true });
    fs.cpSync(pageDir, folder, { recursive: true });
    for (const name of ["index.html", "sw.js"]) {
      const file = path.join(folder, name);
      fs.writeFileSync(file, fs.readFileSync(file, "utf8").replaceAll(real, stamp));
    }
    fs.appendFileSync(path.join(folder, "page.js"), `\nwindow.pageBuildMark = "${mark}";\n`);
  };
  put("A", "aaaaaaaaaaaaaaaa");
  const site = await serve(folder);
  const { page, game, errors } = await openPage({ width: 1400, height: 950 });
  try {
    await game.open(`${site.url}#test`);
    await untilControlled(page);
    assert.deepEqual(await loadedBuild(page), ["aaaaaaaaaaaaaaaa", "A"]);

    put("B", "bbbbbbbbbbbbbbbb");
    // The visit that finds the new build still runs the old one whole ...
    await page.reload();
    await game.open(page.url());
    assert.deepEqual(await loadedBuild(page), ["aaaaaaaaaaaaaaaa", "A"]);
    await page.waitForFunction(async () => {
      const current = await (await caches.open("tumblewicket/builds")).match("current");
      return current && (await current.text()) === "tumblewicket-bbbbbbbbbbbbbbbb";
    }, { timeout: 30000 });
    // ... and the next one the new build whole, with or without the network.
    await page.reload();
    await game.open(page.url());
    assert.deepEqual(await loadedBuild(page), ["bbbbbbbbbbbbbbbb", "B"]);
    await page.setOfflineMode(true);
    await page.reload();
    await game.open(page.url());
    assert.deepEqual(await loadedBuild(page), ["bbbbbbbbbbbbbbbb", "B"]);
    await page.setOfflineMode(false);
    assert.deepEqual((await page.evaluate(() => caches.keys())).filter((k) => k.startsWith("tumblewicket-")).sort(),
      ["tumblewicket-aaaaaaaaaaaaaaaa", "tumblewicket-bbbbbbbbbbbbbbbb"], "the build before is kept, no other");
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
    site.close();
  }
});
