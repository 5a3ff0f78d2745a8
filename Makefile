# Brightwick — the front door of the build.
#   make play    deps, build, then the game in a window (PLAY_ARGS passes flags to it); with no
#                display to open, the browser version is built and served instead (make web)
#   make deps    install the missing Debian packages (apt-get; nothing is downloaded otherwise)
#   make build   configure and build the release preset (programs in build/bin/)
#   make test    deps, build, then every test in the release and the asan presets
#   make web     build the browser version into build/web/ and serve it on 127.0.0.1 (PORT=8080):
#                the game at /, the content gallery at /gallery.html
#   make bench   run the benchmark suites, then make bench-web
#   make bench-web  the heaviest scene's frame time in the browser (headless Chromium) beside
#                bench_game's Heaviest, taking turns, and the ratio (BENCH_WEB_ARGS: --frames N --runs K)
#   make bench-peers  the bunnymark drawn by ours beside Pixi.js (browser) and SFML (native),
#                alternating, and the table with ratios (BENCH_PEERS_ARGS: --counts, --runs, --only)
#   make format  clang-format every C++ file in place
#   make golden-bless  rewrite the golden pictures of the screens that changed (tests/golden/),
#                with a difference picture of each in build/release/golden/diff/

SHELL := /bin/bash
JOBS ?= $(shell nproc)
PACKAGES := $(shell sed -e 's/\#.*//' tools/debian-packages.txt)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

PORT ?= 8080

.PHONY: play deps build build-asan test test-release test-asan test-web web web-build browser-deps \
        bench bench-web bench-peers format clean content

# $(call install-missing,WHO,PACKAGES): apt-get install whichever PACKAGES are missing.
define install-missing
	@missing=$$(for p in $(2); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "$(1): installing" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	else echo "$(1): all Debian packages present"; fi
endef

# The game in a window; where none can be opened (no display, or the game exits 2 saying so)
# the browser version is served instead.
PLAY_ARGS ?=
play: deps build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "make play: no display to open a window on; serving the browser version instead"; \
	  exec $(MAKE) --no-print-directory web; \
	fi; \
	{ build/bin/brightwick $(PLAY_ARGS) 2>&1 1>&3 3>&- | tee build/play.log >&2; \
	  status=$${PIPESTATUS[0]}; } 3>&1; \
	if [ $$status = 2 ] && grep -q "make web" build/play.log; then \
	  echo "make play: the window did not open; serving the browser version instead"; \
	  exec $(MAKE) --no-print-directory web; \
	fi; \
	exit $$status

deps:
	$(call install-missing,make deps,$(PACKAGES))
	@$(MAKE) --no-print-directory browser-deps

# playwright-core for the browser test, from the npm registry, as the lock file pins it. It
# drives Debian's chromium; it downloads no browser.
browser-deps:
	@command -v npm >/dev/null || { $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends npm; }
	@[ -f tests/browser/node_modules/playwright-core/package.json ] || \
	  (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)

build:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

test-release: build
	ctest --preset release -j $(JOBS)

# The golden pictures of every screen, taken as they now look: only the pictures that changed
# are rewritten; look at each difference picture it names before committing them.
.PHONY: golden-bless
golden-bless: build
	@rm -rf build/release/golden/diff
	BW_GOLDEN_BLESS=1 ctest --preset release -R '^Screens/Golden\.' -j $(JOBS) --output-on-failure
	@set -- build/release/golden/diff/*.png; if [ -e "$$1" ]; then printf 'difference picture: %s\n' "$$@"; \
	  else echo "golden-bless: no picture changed"; fi

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

# The browser build: Debian's emscripten (its node needs the system's node modules).
export NODE_PATH := /usr/share/nodejs

web-build:
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

web: web-build
	python3 tools/web/serve.py build/web --port $(PORT)

# The browser tests, WEB_TEST_JOBS at a time (each one's output printed whole as it ends), the
# longest first: each page is drawn by the software GPU, which keeps about one core and a half
# busy, so two at a time fill two cores.
WEB_TEST_JOBS ?= 2
WEB_TESTS := game phone-layout learning services weight gallery golden
.PHONY: $(WEB_TESTS:%=browser-test-%)

test-web: web-build browser-deps
	cmake --preset release >/dev/null && cmake --build --preset release --target golden_compare -j $(JOBS)
	@$(MAKE) --no-print-directory -j $(WEB_TEST_JOBS) -O $(WEB_TESTS:%=browser-test-%)

$(filter-out browser-test-golden,$(WEB_TESTS:%=browser-test-%)): browser-test-%:
	node tests/browser/$*.test.mjs build/web
browser-test-golden:
	node tests/browser/golden.test.mjs build/web build/release/tests/golden_compare

# The short fuzz run needs a third full build (clang, libFuzzer); on a machine of fewer than four
# cores that would take make test past half an hour, so there it is left to `make fuzz` (the
# corpus of every target is still replayed by the release and asan tests). FUZZ_IN_TEST=1 or 0
# decides it by hand.
FUZZ_IN_TEST ?= $(shell [ $(JOBS) -ge 4 ] && echo 1 || echo 0)

test: deps
	$(MAKE) test-release
	$(MAKE) test-asan
	@if [ "$(FUZZ_IN_TEST)" = 1 ]; then $(MAKE) test-fuzz; \
	  else echo "make test: the short fuzz run is left to make fuzz on $(JOBS) cores (FUZZ_IN_TEST=1 runs it)"; fi
	$(MAKE) test-web

# The fuzz targets (tests/fuzz/), built with clang, libFuzzer and the sanitizers. make test
# runs each for FUZZ_TEST_SECONDS: its corpus, then a few seconds of fuzzing.
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 3
.PHONY: fuzz fuzz-build test-fuzz

fuzz-build:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

fuzz: fuzz-build
	tests/fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

test-fuzz: fuzz-build
	tests/fuzz/run.sh build/fuzz $(FUZZ_TEST_SECONDS)

# make soak: the long versions of tests/soak (make test runs the short ones): SOAK_KILLS kills of
# the game while it writes its store, a full disk, unusable data folders and the folder
# removed mid-run, 300 damaged bytes and 20 cuts of a real store, then SOAK_SECONDS of game time by the built-in player on
# the sanitizer build, and the same game on the release build, whose resident size is the one
# that says whether memory stays flat.
SOAK_KILLS ?= 200
SOAK_SECONDS ?= 7200
.PHONY: soak

soak: build build-asan
	/usr/bin/python3 tests/soak/store_crash.py --sim build/asan/bin/brightwick-sim \
	  --check build/asan/tests/store_check --rounds $(SOAK_KILLS)
	/usr/bin/python3 tests/soak/store_faults.py --sim build/asan/bin/brightwick-sim \
	  --check build/asan/tests/store_check --rounds 10
	/usr/bin/python3 tests/soak/store_damage.py --sim build/asan/bin/brightwick-sim \
	  --check build/asan/tests/store_check --flips 300 --cuts 20
	/usr/bin/python3 tests/soak/soak.py --sim build/asan/bin/brightwick-sim \
	  --check build/asan/tests/store_check --seconds $(SOAK_SECONDS) --rss-growth-mb 0
	/usr/bin/python3 tests/soak/soak.py --sim build/bin/brightwick-sim \
	  --check build/release/tests/store_check --seconds $(SOAK_SECONDS)

bench: build
	build/bin/bench_recognizer
	build/bin/bench_game
	$(MAKE) --no-print-directory bench-web

# The field bench_game's Heaviest measures, in the browser build: tests/browser/bench.mjs opens
# the game's ?bench page in headless Chromium (WebGL through SwiftShader), runs bench_game over
# the same frames in turn (back to back, then paced as the page's frames were: the same idle
# gap before each), and prints the figures with their ratios. The page and bench_game
# run on BENCH_WEB_CORES, the browser's software GPU on BENCH_WEB_GPU_CORES (by default the last
# four cores, two each; both empty: nothing pinned).
BENCH_WEB_ARGS ?=
BENCH_WEB_CORES ?= $(shell n=$$(nproc); [ $$n -ge 4 ] && echo $$((n - 4)),$$((n - 3)))
BENCH_WEB_GPU_CORES ?= $(shell n=$$(nproc); [ $$n -ge 4 ] && echo $$((n - 2)),$$((n - 1)))
bench-web: web-build browser-deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target bench_game
	$(if $(BENCH_WEB_CORES),taskset -c $(BENCH_WEB_CORES)) node tests/browser/bench.mjs build/web \
	  $(if $(BENCH_WEB_GPU_CORES),--gpu-cores $(BENCH_WEB_GPU_CORES)) $(BENCH_WEB_ARGS)

# What a phone meets (tests/browser/phone.mjs): first-visit bytes, time to the menu on emulated
# networks and offline, the built-in player's frame rate and frame callback at 390 x 844, and
# the table of it beside the figures before (BENCH_PHONE_ARGS: --runs N, --seconds S, --only).
BENCH_PHONE_ARGS ?=
.PHONY: bench-phone
bench-phone: web-build browser-deps
	node tests/browser/phone.mjs build/web $(BENCH_PHONE_ARGS)

# The bunnymark beside its peers (bench/peers/peers.mjs): Pixi.js from the npm registry as
# bench/peers' lock file pins it, Debian's libsfml-dev for the SFML program; neither is needed by
# anything else. Both native programs run under the same Xvfb, both pages in the same Chromium.
BENCH_PEERS_ARGS ?=
bench-peers: web-build browser-deps
	$(call install-missing,make bench-peers,libsfml-dev xvfb xauth)
	@[ -f bench/peers/node_modules/pixi.js/package.json ] || \
	  (cd bench/peers && npm ci --no-audit --no-fund --loglevel=error)
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target bench_bunnymark bench_sfml_bunnymark
	xvfb-run -a -s "-screen 0 1280x1100x24" node bench/peers/peers.mjs $(BENCH_PEERS_ARGS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build

# make content: regenerate content/ (packs, fonts, sounds, particles) from content/src/.
# Its tools are not build dependencies, so they are checked and installed here only.
CONTENT_PACKAGES := lame python3-pil python3-cairo python3-numpy fonts-dejavu-core optipng zopfli

content:
	$(call install-missing,make content,$(CONTENT_PACKAGES))
	/usr/bin/python3 tools/content/generate.py all --out content
