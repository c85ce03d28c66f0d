# Entry points for people and CI. Each target installs what it needs first, so a fresh Debian 12
# machine needs nothing but this repository.

JOBS ?= $(shell nproc)
# valgrind, libmimalloc2.0 and libjemalloc2: vantrel bench --count instructions and --allocator (valgrind
# also for the performance page's counts and make memcheck); clang-format: make format and check-format.
PACKAGES := cmake make g++ pkg-config python3 qt6-base-dev qt6-qpa-plugins fonts-dejavu-core \
	libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libtomlplusplus-dev libboost-math-dev libx11-dev \
	valgrind libmimalloc2.0 libjemalloc2 clang-format
# The history database: SQLite through SQLiteCpp, PostgreSQL through libpq; the server, for its tests,
# which start a throwaway cluster of their own.
PACKAGES += libsqlite3-dev libsqlitecpp-dev libpq-dev postgresql
# The start-up benchmark shows the desktop windows on a virtual X display.
MEASURE_PACKAGES := xvfb xauth
SCREENSHOT_PACKAGES := xvfb xdotool imagemagick openbox librsvg2-bin
# cpack's Debian generator reads the programs with file and fills in their dependencies with dpkg-shlibdeps.
PACKAGE_PACKAGES := file dpkg-dev
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
DESKTOP_STRESS_PACKAGES := xvfb xdotool wmctrl imagemagick openbox

.PHONY: history-demo all deps screenshot-deps package-deps measure-deps release asan bench microbench screenshots startup-bench performance-page test test-release test-asan install package format check-format clean memcheck oom-range fuzz desktop-stress reliability-full

all: release

# Installs the Debian packages that are missing: through sudo when not root, nothing when all are there.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' "$$p" 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  echo "Installing:$$missing"; \
	  $$sudo apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

screenshot-deps: deps
	$(call install_missing,$(SCREENSHOT_PACKAGES))

package-deps: deps
	$(call install_missing,$(PACKAGE_PACKAGES))

measure-deps: deps
	$(call install_missing,$(MEASURE_PACKAGES))

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

# The main job: every edition side by side.
bench: release
	./build/release/bin/vantrel bench $(ARGS)

# Six labelled benches of two editions (three runs each, pinned to the last processor) recorded into a
# temporary history, the last three beside a busy loop on that processor as a stand-in for a slower
# commit, and their trend page with the step marked at demo-4: a first look at `vantrel history` in a
# minute. HISTORY_DEMO_OUT keeps the page and the history.
HISTORY_DEMO_OUT ?= build/history-demo
history-demo: release
	@rm -rf $(HISTORY_DEMO_OUT) && mkdir -p $(HISTORY_DEMO_OUT)
	@cpu=$$(($$(nproc) - 1)); busy=""; trap '[ -z "$$busy" ] || kill $$busy' EXIT; \
	for n in 1 2 3 4 5 6; do \
	  if [ $$n -eq 4 ]; then taskset -c $$cpu sh -c 'while :; do :; done' & busy=$$!; fi; \
	  ./build/release/bin/vantrel bench ostra-oop kestle-oop --runs 3 --warmup 0 -q --pin $$cpu \
	    --record --label "demo-$$n" --history $(HISTORY_DEMO_OUT)/history.sqlite | tail -n 1 || exit 1; \
	done
	./build/release/bin/vantrel history --history $(HISTORY_DEMO_OUT)/history.sqlite --metric total,construction \
	  --export-html $(HISTORY_DEMO_OUT)/trend.html
	@echo "The trend page: $(HISTORY_DEMO_OUT)/trend.html"

# The microbenchmarks: the component library's hot operations (build/release/bench/) and each edition's
# tree operations (<edition>-bench in build/release/libexec/vantrel/bench/). Each writes its JSON to
# $(MICROBENCH_OUT)/<program>.json.
MICROBENCH_OUT ?= build/release/microbench
microbench: release
	@mkdir -p $(MICROBENCH_OUT)
	@for b in build/release/bench/*_bench build/release/libexec/vantrel/bench/*-bench; do \
	  name=$$(basename "$$b"); [ "$$name" = startup_bench ] && continue; echo "== $$name"; \
	  "$$b" --benchmark_out="$(MICROBENCH_OUT)/$$name.json" --benchmark_out_format=json $(ARGS) || exit 1; \
	done

# Every desktop edition of tools/screenshots.list photographed under Xvfb: at start, after each button
# (the report's box open), one folder per edition in $(SCREENSHOTS_OUT). ARGS names editions to take.
SCREENSHOTS_OUT ?= build/screenshots
screenshots: screenshot-deps release
	tools/screenshots.sh $(SCREENSHOTS_OUT) build/release/bin $(ARGS)

# Start-up of every edition: the twin's first answer, the desktop window on a virtual X display.
startup-bench: measure-deps release
	@mkdir -p $(MICROBENCH_OUT)
	xvfb-run -a build/release/bench/startup_bench --benchmark_out=$(MICROBENCH_OUT)/startup_bench.json \
	  --benchmark_out_format=json $(ARGS)

# docs/performance.md from one measuring session on this machine (several minutes). Refused while the
# load average exceeds a quarter of the processors: ARGS=--allow-load measures all the same (and says so
# on the page), ARGS=--counts-only makes only the instruction counts.
performance-page: measure-deps release
	python3 tools/performance_page.py --build build/release --out docs/performance.md $(ARGS)

test: test-release test-asan

test-release: release
	ctest --preset release -j $(JOBS)

test-asan: asan
	ctest --preset asan -j $(JOBS)

# The slower reliability studies, each on its own (see docs/reliability.md).
memcheck: release
	tools/memcheck.sh build/release

# Every address-space limit from 9 to 40 MiB, for each headless twin.
oom-range: release
	VANTREL_BUILD_DIR=$(CURDIR)/build/release VANTREL_OOM_LIMITS=$$(seq -s, 9 40) \
	  build/release/tests/reliability_twin_test --gtest_filter='*TwinInLimitedMemory*'

# libFuzzer on the protocol and report readers; FUZZ_SECONDS per target.
fuzz: deps
	$(call install_missing,$(FUZZ_PACKAGES))
	JOBS=$(JOBS) tools/fuzz.sh $(or $(FUZZ_SECONDS),60)

# The desktop programs under Xvfb: the sanitized build's with LeakSanitizer, the release build's in a
# limited address space.
desktop-stress: asan release
	$(call install_missing,$(DESKTOP_STRESS_PACKAGES))
	SCENARIOS="close-during-report create-100" tools/desktop_stress.sh build/asan/bin build/desktop-stress/asan
	SCENARIOS=out-of-memory tools/desktop_stress.sh build/release/bin build/desktop-stress/release

# The bench press's failure sample with the same button pressed again after every point; then the
# longest sanitized runs, which make test leaves out to keep within CI's time (endurance and the bench
# press's failure sample under AddressSanitizer; their release runs are in make test).
reliability-full: release asan
	VANTREL_BENCH_AGAIN_EVERY=1 ctest --preset release -R 'BenchPressFailure' -j $(JOBS)
	ctest --preset asan-long -j $(JOBS)

install: release
	cmake --install build/release --prefix $(or $(PREFIX),/usr/local)

package: package-deps release
	cd build/release && cpack -G DEB

format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
