// The page around the game: the canvas and its fit to the window, the wait
// for input, the touch keys and the text input for a phone's keyboard,
// tones, the score file in local storage with its download and load, the
// run's recording and its download, the replay of a loaded recording (the
// page opened with #replay), the offer to play again, a text mirror of the
// screen for screen readers and the service worker for offline play. The
// program reaches the page as Module.twPage.
"use strict";

var Module;

(function () {
  const ScoreFile = "QUORAX.SCR";
  const ScoreFileSize = 240;
  const StoragePrefix = "tumblewicket/";
  const Width = 640, Height = 400;
  const Peak = 0.2;      // as loud as the terminal's tones
  const RampS = 0.001;   // tones start and stop over 1 ms, never with a click

  const canvas = document.getElementById("canvas");
  const screen = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const status = document.getElementById("status");
  // The address's #words, joined by &: "#replay&test".
  const hashWords = location.hash.slice(1).split("&");
  const testing = hashWords.includes("test");
  const replaying = hashWords.includes("replay");
  const build = (document.querySelector('meta[name="tw-build"]') || {}).content || "";
  // A finger is the main pointer: phones and tablets.
  const touchDevice = window.matchMedia("(pointer: coarse)").matches;
  // A page opened by a host's link shows the host's game (web/join.js).
  const joining = typeof TumblewicketJoin !== "undefined" ? TumblewicketJoin : null;

  let image = null;           // image data over the program's memory
  let wakeUp = null;          // resumes the program's wait for input
  let wakeTimer = 0;
  let audio = null, gain = null, oscillator = null;
  let ended = false;
  let leavingToLoad = false;  // a loaded score file must not be overwritten on the way out
  // Painted frames; with #test also every animation frame's start and the
  // milliseconds its work took, for the figures.
  const frames = { first: null, count: 0, work: [] };
  let tones = 0;  // tones that reached Web Audio, for the test hook

  // ---- Score file ---------------------------------------------------------
  function storage() {
    try { return window.localStorage; } catch (e) { return null; }
  }

  // What a storage call answers instead of bytes; the game's side of the
  // page (platform/web/WebPlatform.cpp) knows them by the same names.
  const Storage = Object.freeze({ Missing: -1, Unusable: -2, Damaged: -3, Full: -4 });

  // The file's bytes, or Storage.Missing, Unusable or Damaged.
  function readFile(name) {
    const store = storage();
    if (!store) return Storage.Unusable;
    let text;
    try { text = store.getItem(StoragePrefix + name); } catch (e) { return Storage.Unusable; }
    if (text === null) return Storage.Missing;
    try {
      const binary = atob(text);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      return bytes;
    } catch (e) {
      return Storage.Damaged;
    }
  }

  // 0, or Storage.Unusable or Full.
  function writeFile(name, bytes) {
    const store = storage();
    if (!store) return Storage.Unusable;
    let binary = "";
    for (const b of bytes) binary += String.fromCharCode(b);
    try {
      store.setItem(StoragePrefix + name, btoa(binary));
      return 0;
    } catch (e) {
      return e && e.name === "QuotaExceededError" ? Storage.Full : Storage.Unusable;
    }
  }

  function say(text) { status.textContent = text; }

  document.getElementById("download").addEventListener("click", () => {
    const bytes = readFile(ScoreFile);
    if (typeof bytes === "number") {
      say(bytes === Storage.Missing ? "No scores saved yet: they are saved when a game ends." : "The browser's storage cannot be read.");
      return;
    }
    downloadBytes(ScoreFile, bytes);
    canvas.focus();
  });

  document.getElementById("load").addEventListener("change", async (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    canvas.focus();
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length !== ScoreFileSize) {
      say(`${file.name} is not a score file: it has ${bytes.length} bytes, not ${ScoreFileSize}.`);
      return;
    }
    if (!ended && !confirm("Loading a score file replaces the top-ten list kept here and starts the game again; " +
                           "the entries this run's games made are entered into it, as another copy of the game " +
                           "enters its own. Go on?"))
      return;
    const entered = loadWithRunEntries(bytes);
    if (entered < 0) {
      say("The browser's storage cannot keep the file.");
      return;
    }
    leaveNote(`Loaded ${file.name}` + (entered > 0 ? `, with ${entered} ${entered === 1 ? "entry" : "entries"} of the last run entered into it.` : "."));
    leavingToLoad = true;
    location.reload();
  });

  function downloadBytes(name, bytes) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // ---- Score file: this run's entries, storage that cannot be used, a damaged list ----
  const NoteKey = StoragePrefix + "note";  // a word for the next page, after a reload
  const DamagedName = "QUORAX-damaged.SCR";
  // Read before the game starts: tells this run's entries apart. A joined
  // page keeps no scores: the host does.
  const listAtStart = joining ? Storage.Missing : readFile(ScoreFile);
  let spare = null;                         // the list the game could not keep in storage, as {name, bytes}

  // Ten entries of a list as [score, name, date], texts as byte strings.
  function decodeList(bytes) {
    const list = [];
    for (let i = 0; i < 10; ++i) {
      const at = i * 24;
      const text = (n) => String.fromCharCode(...bytes.subarray(at + n + 1, at + n + 1 + Math.min(bytes[at + n], 10)));
      list.push([(bytes[at] | (bytes[at + 1] << 8)) << 16 >> 16, text(2), text(13)]);
    }
    return list;
  }

  function encodeList(list) {
    const bytes = new Uint8Array(ScoreFileSize);
    list.forEach(([score, name, date], i) => {
      const at = i * 24;
      bytes[at] = score & 0xff;
      bytes[at + 1] = (score >> 8) & 0xff;
      for (const [n, text] of [[2, name], [13, date]]) {
        bytes[at + n] = text.length;
        for (let k = 0; k < text.length; ++k) bytes[at + n + 1 + k] = text.charCodeAt(k);
      }
    });
    return bytes;
  }

  // As the game enters a score: above every lower or equal one.
  function enter(list, entry) {
    const p = list.findIndex((e) => entry[0] >= e[0]);
    if (p < 0) return;
    list.splice(p, 0, entry);
    list.length = 10;
  }

  // The entries in storage that were not there when the page opened, the
  // earliest first (of equal scores the later stands higher).
  function runEntries() {
    const now = readFile(ScoreFile);
    if (typeof now === "number" || now.length !== ScoreFileSize) return [];
    const before = new Map();
    if (typeof listAtStart !== "number" && listAtStart.length === ScoreFileSize)
      for (const e of decodeList(listAtStart)) before.set(e.join("|"), (before.get(e.join("|")) || 0) + 1);
    const found = [];
    for (const e of decodeList(now).reverse()) {
      const key = e.join("|"), left = before.get(key) || 0;
      if (left > 0) before.set(key, left - 1);
      else if (e[0] !== 0 || e[1] || e[2]) found.push(e);
    }
    return found;
  }

  // Puts a loaded list in storage with this run's entries entered, as a
  // second copy of the game would; how many there were, or -1.
  function loadWithRunEntries(bytes) {
    // Entries the game has not saved yet go where a hang-up would put them.
    if (!ended && Module._tw_web_page_closing) Module._tw_web_page_closing();
    const entries = runEntries(), list = decodeList(bytes);
    for (const e of entries) enter(list, e);
    return writeFile(ScoreFile, entries.length > 0 ? encodeList(list) : bytes) === 0 ? entries.length : -1;
  }

  function storageUsable() {
    const store = storage();
    if (!store) return false;
    try {
      store.setItem(NoteKey, store.getItem(NoteKey) || "");
      return true;
    } catch (e) {
      return false;
    }
  }

  function leaveNote(text) {
    try { storage().setItem(NoteKey, text); } catch (e) { /* the next page just says nothing */ }
  }

  // What the page says under the screen at its start.
  function sayAtStart() {
    if (joining) return;  // its storage is never touched
    if (!storageUsable()) {
      say("This browser does not let the page keep data, so the top ten cannot be saved here: " +
          "when a game ends, the list is offered as a download.");
      return;
    }
    const note = storage().getItem(NoteKey);
    storage().removeItem(NoteKey);
    if (note) say(note);
  }
  if (!replaying) sayAtStart();

  // The stored list when the game cannot take it: its bytes, or the text
  // itself when that is not even base64; null when it is fine or missing.
  function damagedList() {
    const bytes = readFile(ScoreFile);
    if (bytes === Storage.Damaged) return new TextEncoder().encode(storage().getItem(StoragePrefix + ScoreFile));
    if (typeof bytes === "number" || bytes.length === 0 || bytes.length === ScoreFileSize) return null;
    return bytes;
  }

  function offerDownload(name, bytes) { spare = { name, bytes: new Uint8Array(bytes) }; }

  function addEndButton(id, text, onClick) {
    const button = document.createElement("button");
    button.id = id;
    button.type = "button";
    button.textContent = text;
    button.addEventListener("click", onClick);
    document.getElementById("again").before(button, " ");
    return button;
  }

  // The ways on from an end the storage caused: the list the game could not
  // keep, as a download; a damaged list kept as a download and a new one
  // begun, in one click.
  function offerStorageWays() {
    if (spare) addEndButton("keep", `Download ${spare.name}`, () => downloadBytes(spare.name, spare.bytes));
    const damaged = damagedList();
    if (!damaged) return;
    const text = `The damaged list is in your downloads as ${DamagedName}; a new list has begun.`;
    addEndButton("mend", "Keep the damaged list as a download and start a new list", () => {
      downloadBytes(DamagedName, damaged);
      storage().removeItem(StoragePrefix + ScoreFile);
      leaveNote(text);
      say(text);
      setTimeout(playAgain, 500);  // the download under way first
    });
  }


  // ---- Recordings ---------------------------------------------------------
  // Every run the page plays is recorded into the program's memory as it
  // goes; the button saves the recording from the end of the run's first
  // game on. With #replay the page replays a recording the player loads,
  // and the score file's buttons give way to the loader.
  const recordingButton = document.getElementById("recording");
  const loadRecordingButton = document.getElementById("loadrecording");
  let recording = null;    // this run's: {path, name}
  let pendingLoad = null;  // the program waits for a file: {path, maxBytes, done}

  function offerRecording(path) {
    const d = new Date(), two = (n) => String(n).padStart(2, "0");
    const stamp = `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}`;
    recording = { path, name: `tumblewicket-${stamp}.twr` };
  }
  function checkRecordingReady() {
    if (recording && recordingButton.disabled && (ended || Module._tw_web_a_game_ended())) recordingButton.disabled = false;
  }
  recordingButton.addEventListener("click", () => {
    downloadBytes(recording.name, Module.FS.readFile(recording.path));
    canvas.focus();
  });

  if (replaying) {
    for (const id of ["download", "loadbutton", "recording"]) document.getElementById(id).hidden = true;
    loadRecordingButton.hidden = false;
    loadRecordingButton.disabled = true;  // until the program is there to take the file
    document.getElementById("again").textContent = "Load another recording";
    say("Load a recording (a .twr file) to replay it: Space pauses and goes on, Esc leaves.");
  }
  function awaitRecordingFile(path, maxBytes, done) {
    pendingLoad = { path, maxBytes, done };
    document.getElementById("loading").hidden = true;
    loadRecordingButton.disabled = false;
    loadRecordingButton.focus();
  }
  // The report of a file the program's loader refused; another may follow.
  function recordingProblem(report) { say(report); }
  loadRecordingButton.addEventListener("click", () => document.getElementById("recordingfile").click());
  document.getElementById("recordingfile").addEventListener("change", async (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    if (!file || !pendingLoad) return;
    const load = pendingLoad;
    let bytes;
    try {
      // One byte past what the loader takes is enough for it to say so.
      bytes = new Uint8Array(await file.slice(0, load.maxBytes).arrayBuffer());
    } catch (e) {
      say(`${file.name}: cannot be read: ${e.message}`);
      return;
    }
    if (pendingLoad !== load) return;
    pendingLoad = null;
    loadRecordingButton.disabled = true;
    Module.FS.writeFile(load.path, bytes);
    say(`Replaying ${file.name}: Space pauses and goes on, Esc leaves.`);
    canvas.focus();
    load.done(file.name);
  });

  // ---- Sound --------------------------------------------------------------
  // Browsers let a page sound only after the player did something.
  function startAudio() {
    if (audio) {
      if (audio.state === "suspended") audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    gain = audio.createGain();
    gain.gain.value = 0;
    gain.connect(audio.destination);
    oscillator = audio.createOscillator();
    oscillator.type = "square";
    oscillator.connect(gain);
    oscillator.start();
  }
  for (const type of ["keydown", "mousedown", "touchstart"])
    window.addEventListener(type, startAudio, { capture: true, passive: true });

  function tone(hz) {
    if (!audio || audio.state !== "running") return;
    const now = audio.currentTime;
    gain.gain.cancelScheduledValues(now);
    gain.gain.setValueAtTime(gain.gain.value, now);
    if (hz > 0) {
      ++tones;
      oscillator.frequency.setValueAtTime(hz, now);  // a new pitch at once, the wave goes on
      gain.gain.linearRampToValueAtTime(Peak, now + RampS);
    } else {
      gain.gain.linearRampToValueAtTime(0, now + RampS);
    }
  }

  // ---- Screen -------------------------------------------------------------
  // The screen with its border of the PC's border colour (8 dots wide) fits
  // the window whole, at 8:5, whatever its shape. A whole number of device
  // pixels per dot keeps every dot a sharp square: the canvas stays 640 x 400
  // and is scaled so, as long as that is near the largest size that fits
  // (or a dot is a CSS pixel or more). Otherwise the screen is painted at the
  // next whole multiple and the browser scales it down once to the largest
  // size that fits.
  const BorderDots = 8;
  const NearEnough = 0.8;
  const below = ["keys", "bar", "ended"].map((id) => document.getElementById(id));
  let multiple = 1;      // canvas pixels per dot
  let source = null;     // the screen at 640 x 400, when the canvas is a multiple of it
  let lastPixels = 0;    // where the program's pixels are

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const view = window.visualViewport;
    const width = view ? view.width : window.innerWidth, height = view ? view.height : window.innerHeight;
    // Fractional heights: offsetHeight rounds, and a bar rounded down lets the
    // screen overflow the window by the difference.
    const used = below.reduce((sum, e) => sum + (e.hidden ? 0 : e.getBoundingClientRect().height), 0);
    // CSS pixels per dot: the largest that fits, and the nearest whole
    // number of device pixels under it.
    const fits = Math.max(0.01, Math.min(width / (Width + 2 * BorderDots), (height - used) / (Height + 2 * BorderDots)));
    const whole = Math.floor(fits * ratio + 1e-6) / ratio;
    const crisp = whole > 0 && whole >= NearEnough * Math.min(1, fits);
    const dot = crisp ? whole : Math.floor(fits * 1000) / 1000;
    setMultiple(crisp ? 1 : Math.max(1, Math.ceil(dot * ratio)));
    canvas.classList.toggle("crisp", crisp);
    canvas.style.width = Width * dot + "px";
    canvas.style.height = Height * dot + "px";
    screen.style.padding = BorderDots * dot + "px";
    document.body.style.height = height + "px";
  }

  function setMultiple(m) {
    if (m === multiple) return;
    multiple = m;
    canvas.width = Width * m;  // clears the canvas: paint it all again
    canvas.height = Height * m;
    if (m > 1 && !source) {
      source = document.createElement("canvas");
      source.width = Width;
      source.height = Height;
    }
    if (lastPixels) draw(0, 0, Width, Height);
  }

  window.addEventListener("resize", fit);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", fit);
  if (window.ResizeObserver) {
    const observer = new ResizeObserver(fit);
    for (const e of below) observer.observe(e);
  }
  fit();

  function draw(x, y, width, height) {
    const memory = Module.HEAPU8.buffer;
    if (!image || image.data.buffer !== memory || image.pixels !== lastPixels) {
      image = new ImageData(new Uint8ClampedArray(memory, lastPixels, Width * Height * 4), Width, Height);
      image.pixels = lastPixels;
    }
    if (multiple === 1) {
      context.putImageData(image, 0, 0, x, y, width, height);
      return;
    }
    source.getContext("2d").putImageData(image, 0, 0, x, y, width, height);
    context.imageSmoothingEnabled = false;  // whole multiples: every dot a square of pixels
    context.drawImage(source, x, y, width, height, x * multiple, y * multiple, width * multiple, height * multiple);
  }

  function showFrame(pixels, x, y, width, height) {
    const started = performance.now();
    lastPixels = pixels;
    draw(x, y, width, height);
    if (frames.first === null) {
      frames.first = started;
      document.getElementById("loading").hidden = true;
    }
    ++frames.count;
  }

  function setBorder(rgb) { screen.style.background = "#" + rgb.toString(16).padStart(6, "0"); }

  // ---- Input --------------------------------------------------------------
  function finishWait() {
    clearTimeout(wakeTimer);
    const resume = wakeUp;
    wakeUp = null;
    if (resume) resume();
  }

  // Which keys are the game's now: all of them, all but typed characters
  // (the text input has the focus and passes on what is typed into it), or
  // none (a control of the page has the focus).
  const NoKeys = 0, AllKeys = 1, AllButTyped = 2;
  const typing = document.getElementById("typing");
  typing.hidden = !touchDevice;  // a keyboard's keys need no text input
  function hasKeys() {
    const active = document.activeElement;
    if (active === typing) return AllButTyped;
    return !active || active === document.body || active === canvas || active === document.documentElement ? AllKeys : NoKeys;
  }
  canvas.addEventListener("mousedown", () => canvas.focus());
  // The right button is the game's, and a long press is a press, not the browser's menu.
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());

  // A key by its KeyboardEvent.key name or character, as a keyboard gives it.
  function sendKey(name) {
    if (!ended && Module._tw_web_key) Module.ccall("tw_web_key", null, ["string"], [name]);
  }

  // The text input for a phone's keyboard: what is typed into it (a word an
  // input method composes, an accented letter, a correction) reaches the
  // game as the keys a keyboard would give, Backspace for what it takes back.
  let typed = "";             // the input's text as passed on so far
  let textWanted = false;     // the game waits for typed text
  let keyboardKept = false;   // the player asked for the keyboard (the key bar's ⌨)
  typing.addEventListener("input", () => {
    const now = typing.value.normalize("NFC");
    let same = 0;
    while (same < typed.length && same < now.length && typed[same] === now[same]) ++same;
    for (let i = typed.length; i > same; --i) sendKey("Backspace");
    for (const ch of now.slice(same)) sendKey(ch);
    typed = now;
  });
  typing.addEventListener("keydown", (event) => {
    if (event.key === "Enter") typing.value = typed = "";  // a name done: the next starts afresh
  });

  // The phone's keyboard comes with the input's focus and goes with it.
  function showKeyboard(on) {
    if (!touchDevice) return;
    if (on && document.activeElement !== typing) {
      typing.value = typed = "";
      typing.focus({ preventScroll: true });
    } else if (!on && document.activeElement === typing) {
      typing.blur();
    }
  }
  function textWait(wanted) {
    if (wanted === textWanted) return;
    textWanted = wanted;
    showKeyboard(textWanted || keyboardKept);
  }
  // A browser may bring the keyboard up only for a touch: a tap on the
  // screen while the game waits for text brings it up for sure.
  canvas.addEventListener("touchend", () => { if (textWanted || keyboardKept) showKeyboard(true); });

  // The keys a phone's keyboard lacks, under the screen on touch devices.
  const keyBar = document.getElementById("keys");
  const keyboardButton = document.getElementById("keyboard");
  keyBar.hidden = !touchDevice;
  for (const button of keyBar.querySelectorAll("button")) {
    // The focus stays where it is, and the phone's keyboard with it.
    button.addEventListener("pointerdown", (event) => event.preventDefault());
    button.addEventListener("mousedown", (event) => event.preventDefault());
    button.addEventListener("click", () => {
      if (button === keyboardButton) {
        keyboardKept = !keyboardKept;
        keyboardButton.setAttribute("aria-pressed", String(keyboardKept));
      } else {
        sendKey(button.dataset.key);
      }
      if (textWanted || keyboardKept) showKeyboard(true);
      else if (button === keyboardButton) showKeyboard(false);
    });
  }

  // The game's mouse pointer replaces the browser's arrow over the canvas
  // from the first time the game shows it; a finger has none.
  function pointerShown() {
    if (!touchDevice) canvas.classList.add("owned");
  }

  // ---- The page's keys: F2 between the game and the buttons, F4 the text --
  const controls = () => [...document.querySelectorAll("button")].filter((e) => e.offsetParent !== null && !e.disabled);
  window.addEventListener("keydown", (event) => {
    if (event.key === "F2" && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      if (hasKeys() === NoKeys) canvas.focus();
      else (controls()[0] || canvas).focus();
    } else if (event.key === "F4" && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      showScreenText(screenText.hidden);
    } else if (event.key === "Escape" && !screenText.hidden) {
      event.preventDefault();
      showScreenText(false);
    }
  });
  document.getElementById("loadbutton").addEventListener("click", () => document.getElementById("load").click());

  // ---- The text mirror for screen readers ---------------------------------
  // At every wait for the player the live region holds what the screen
  // shows, as a sighted player reads it: the doors, the dice, the texts from
  // top to bottom (prompts and windows as the game words them, the score
  // panel) and the legend's keys. Each part is one element, changed only
  // when its text changes, so a screen reader announces what is new.
  const mirror = document.getElementById("mirror");
  const mirrorParts = new Map();
  for (const key of ["doors", "dice", ...Array.from({ length: 24 }, (_, i) => "row" + (i + 1)), "legend"]) {
    const part = document.createElement("p");
    part.hidden = true;
    mirror.appendChild(part);
    mirrorParts.set(key, part);
  }
  let mirrored = null;  // page 0 as last mirrored
  let mirrorTimer = 0;
  const MirrorSettleMs = 400;

  function pageNow() {
    if (!Module._tw_web_cells) return null;
    return {
      cells: new Uint8Array(Module.HEAPU8.buffer, Module._tw_web_cells(), 4000),
      glyphs: new Uint32Array(Module.HEAPU8.buffer, Module._tw_web_glyphs(), 256),
    };
  }
  const code = (p, row, col) => p.cells[((row - 1) * 80 + col - 1) * 2];
  const attr = (p, row, col) => p.cells[((row - 1) * 80 + col - 1) * 2 + 1];
  function rowText(p, row) {
    let text = "";
    for (let col = 1; col <= 80; ++col) text += String.fromCodePoint(p.glyphs[code(p, row, col)]);
    return text;
  }

  // The keys' pictures as words; frames, blocks and shades (the doors, the
  // dice, the boxes) are pictures, not text.
  function speakable(text) {
    return text.replace(/◄┘/g, " Enter ").replace(/←/g, " Left ").replace(/→/g, " Right ").replace(/↑/g, " Up ")
      .replace(/↓/g, " Down ").replace(/[\u2500-\u259F\u25A0]/g, " ").replace(/\s+/g, " ").trim()
      .replace(/(Enter|Left|Right|Up|Down) -/g, "$1-");
  }
  // A row that repeats one word over and over is a pattern, not text.
  function isPattern(text) {
    const counts = new Map();
    for (const word of text.split(" ")) counts.set(word, (counts.get(word) || 0) + 1);
    return Math.max(0, ...counts.values()) >= 4;
  }

  const FrameTopLeft = [0xda, 0xc9], FrameBottomRight = [0xd9, 0xbc], CursorCorner = 0xc9;
  function framed(p, box) {
    return FrameTopLeft.includes(code(p, box[0], box[1])) && FrameBottomRight.includes(code(p, box[0] + box[2] - 1, box[1] + box[3] - 1));
  }

  // "doors standing: ...; shut: ...", with the doors pulled down this roll
  // (their digits not yet faded) and the door cursor; null when a window
  // hides some of the doors, "" when there is no board.
  function readDoors(p, map) {
    const standing = [], down = [];
    let cursor = 0;
    for (let d = 1; d <= 9; ++d) {
      const door = map.doors[d - 1];
      const box = framed(p, door.up) ? door.up : framed(p, door.down) ? door.down : null;
      if (!box) continue;
      (box === door.up ? standing : down).push(d);
      if (code(p, box[0], box[1]) === CursorCorner) cursor = d;
    }
    const found = standing.length + down.length;
    if (found === 0) return "";
    if (found < 9) return null;
    // A pulled door keeps the colours of a standing door's digit until it
    // is shut (bright white, where no door stands to compare).
    const digitAttr = (box) => attr(p, box[0] + 2, box[1] + 3);
    const standingDigit = standing.length ? digitAttr(map.doors[standing[0] - 1].up) : null;
    const pulled = down.filter((d) => {
      const a = digitAttr(map.doors[d - 1].down);
      return standingDigit === null ? (a & 15) === 15 : a === standingDigit;
    });
    const shut = down.filter((d) => !pulled.includes(d));
    const list = (doors) => (doors.length ? doors.join(" ") : "none");
    let text = `doors standing: ${list(standing)}; shut: ${list(shut)}`;
    if (pulled.length) text += `; pulled down: ${list(pulled)}`;
    if (cursor) text += `; door cursor on ${cursor}`;
    return text;
  }

  // "dice: 4 and 2"; null when something covers them, "" when none show.
  function readDice(p, map) {
    const faces = [];
    let blank = true;
    for (const box of map.dice) {
      const seen = [];
      for (let r = 0; r < box[2]; ++r) for (let c = 0; c < box[3]; ++c) seen.push(code(p, box[0] + r, box[1] + c));
      blank = blank && seen.every((ch) => ch === 32);
      const face = map.faces.findIndex((f) => f.length === seen.length && f.every((ch, i) => ch === seen[i]));
      if (face >= 0) faces.push(face + 1);
    }
    if (faces.length === 2) return `dice: ${faces[0]} and ${faces[1]}`;
    return blank ? "" : null;
  }

  // The question's choice that Enter takes: the one standing out from its box.
  function chosen(p, row) {
    const text = rowText(p, row);
    const yes = text.indexOf("Yes") + 1, no = text.indexOf("No") + 1;
    if (yes < 4 || no < 1) return "";
    const bg = (col) => (attr(p, row, col) >> 4) & 7;
    const box = bg(yes - 3);
    return bg(yes) !== box ? "Yes" : bg(no) !== box ? "No" : "";
  }

  function setPart(key, text) {
    const part = mirrorParts.get(key);
    if (text === null || part.textContent === text) return;
    part.textContent = text;
    part.hidden = text === "";
  }

  function updateMirror() {
    const p = pageNow();
    if (!p) return;
    if (mirrored && mirrored.every((b, i) => b === p.cells[i])) return;
    mirrored = p.cells.slice();
    let map = null;
    try { map = JSON.parse(Module.UTF8ToString(Module._tw_web_board_map())); } catch (e) { map = null; }
    if (map) {
      setPart("doors", readDoors(p, map));
      setPart("dice", readDice(p, map));
    }
    for (let row = 1; row <= 24; ++row) {
      let text = speakable(rowText(p, row));
      if (text === "Yes No" && chosen(p, row)) text += `, selected: ${chosen(p, row)}`;
      setPart("row" + row, isPattern(text) ? "" : text);
    }
    const legend = speakable(rowText(p, 25));
    setPart("legend", legend ? "keys: " + legend : "");
  }

  // The whole 80 x 25 text on demand (F4), pictures left out.
  const screenText = document.getElementById("screentext");
  function showScreenText(on) {
    if (on) {
      const p = pageNow();
      const rows = [];
      if (p) for (let row = 1; row <= 25; ++row) rows.push(rowText(p, row).replace(/(?<!◄)[\u2500-\u259F\u25A0]/g, " ").trimEnd());
      document.getElementById("screenrows").textContent = rows.join("\n");
      screenText.hidden = false;
      document.getElementById("screenrows").focus();
    } else {
      screenText.hidden = true;
      canvas.focus();
    }
  }
  document.getElementById("showtext").addEventListener("click", () => showScreenText(true));
  document.getElementById("closetext").addEventListener("click", () => showScreenText(false));

  // ---- Joined to a host's game ----------------------------------------------
  // The host keeps the scores and records nothing for the page: the buttons
  // for this browser's list and for a recording go.
  if (joining) for (const id of ["download", "loadbutton", "recording"]) document.getElementById(id).hidden = true;

  // ---- Offline: the service worker keeps this build's files ---------------
  // A joined page needs its host: nothing to keep for offline play.
  if ("serviceWorker" in navigator && window.isSecureContext && build && !joining)
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).catch((e) => console.warn("no offline play: " + e));

  // ---- The end ------------------------------------------------------------
  function playAgain() { location.reload(); }

  function showEnd(code, report) {
    ended = true;
    if (oscillator) tone(0);
    // A joined page's end is the host's game's end or the connection's: the
    // status line says which, and the last screen stays as it was.
    if (joining) {
      say(joining.sentence(report));
      return;
    }
    const box = document.getElementById("ended");
    document.getElementById("report").textContent =
      report || (code === 0 ? "Thanks for playing. Another game?" : `The game ended with code ${code}.`);
    box.hidden = false;
    if (replaying) say("");  // the report says how the replay went
    checkRecordingReady();
    fit();
    document.getElementById("again").focus();
    if (!replaying) offerStorageWays();  // a replay's list lives in the program's memory alone
  }
  document.getElementById("again").addEventListener("click", playAgain);
  window.addEventListener("keydown", (event) => {
    if (ended && !joining && (event.key === "Enter" || event.key === " ") && document.activeElement !== document.getElementById("again")) {
      event.preventDefault();
      playAgain();
    }
  });

  // What must be saved is saved when the page goes away, as on a hang-up.
  window.addEventListener("pagehide", () => {
    if (!leavingToLoad && !ended && Module._tw_web_page_closing) Module._tw_web_page_closing();
  });

  Module = {
    canvas: canvas,
    // The build's files only, never another build's from a cache.
    locateFile: (file, prefix) => prefix + file + (build ? "?v=" + build : ""),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => showEnd(1, "The game stopped: " + what),
    twPage: {
      // playerWait: the game waits for the player (not a pause of its own);
      // wantsText: for typed text.
      waitForInput(timeoutMs, resume, playerWait, wantsText) {
        wakeUp = resume;
        if (timeoutMs >= 0) wakeTimer = setTimeout(finishWait, timeoutMs);
        clearTimeout(mirrorTimer);
        checkRecordingReady();
        if (playerWait) {
          textWait(wantsText);
          updateMirror();
        } else {
          // A pause of the game's own (a title, a demonstration): the mirror
          // follows once the screen has stood still for a moment.
          mirrorTimer = setTimeout(updateMirror, MirrorSettleMs);
        }
      },
      pointerShown: pointerShown,
      // Called while an input event is handled: the program resumes after it.
      wake() { if (wakeUp) queueMicrotask(finishWait); },
      showFrame: showFrame,
      setBorder: setBorder,
      tone: tone,
      hasKeys: hasKeys,
      ended: showEnd,
      readFile: readFile,
      writeFile: writeFile,
      offerDownload: offerDownload,
      replaying: replaying,
      offerRecording: offerRecording,
      awaitRecordingFile: awaitRecordingFile,
      recordingProblem: recordingProblem,
      argumentsText() {
        const query = location.search.slice(1);
        try { return decodeURIComponent(query); } catch (e) { return query; }
      },
    },
  };

  // ---- Test hook (only with #test in the address) ---------------------------
  if (testing) {
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
      request((time) => {
        const started = performance.now();
        callback(time);
        if (frames.work.length < 100000) frames.work.push([started, performance.now() - started]);
      });
    window.tumblewicketTest = {
      // Page 0 as the player sees it: characters (as text) and attributes.
      screen() {
        const cells = new Uint8Array(Module.HEAPU8.buffer, Module._tw_web_cells(), 4000);
        const glyphs = new Uint32Array(Module.HEAPU8.buffer, Module._tw_web_glyphs(), 256);
        const rows = [], attrs = [], codes = [];
        for (let r = 0; r < 25; ++r) {
          let text = "";
          const a = [], c = [];
          for (let col = 0; col < 80; ++col) {
            const ch = cells[(r * 80 + col) * 2];
            text += String.fromCodePoint(glyphs[ch]);
            c.push(ch);
            a.push(cells[(r * 80 + col) * 2 + 1]);
          }
          rows.push(text);
          attrs.push(a);
          codes.push(c);
        }
        return { rows, attrs, codes };
      },
      // The game waits for input and idles in the wait: a click now counts.
      waiting() { return Module._tw_web_waiting() !== 0; },
      frames() { return frames; },
      ended() { return ended; },
      tones() { return tones; },
      audioState() { return audio ? audio.state : "none"; },
    };
  }
})();
