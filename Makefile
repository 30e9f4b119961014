# The two entry points of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
RUN_DIR := build/release
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 60

# ccache hits across clones of the repository (CI builds a fresh clone):
# paths are hashed relative to the checkout, not with its absolute folder.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# Compilations that use the precompiled headers are cached only with these.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: deps test run bench fuzz format

deps:
	bash scripts/install-deps.sh

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DVANTORIUM_SANITIZE=ON -DVANTORIUM_WERROR=ON -DVANTORIUM_UNITY_BATCH=32
	cmake --build $(TEST_DIR) -j $(JOBS)
	rm -rf $(TEST_DIR)/test-results $(TEST_DIR)/Testing/Temporary/LastTestsFailed.log
	# The tests' temporary folders (databases, sockets) go to memory where the
	# machine has /dev/shm: the database tests spent most of their time in
	# the disk's syncs.
	tmp=$$(mktemp -d -p /dev/shm vantorium-tests.XXXXXX 2>/dev/null || mktemp -d); \
	  TMPDIR=$$tmp ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS); status=$$?; \
	  rm -rf "$$tmp"; \
	  cmake -DMANIFEST=$(TEST_DIR)/test-shards.txt -P cmake/test_summary.cmake || status=1; \
	  exit $$status

run: deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTORIUM_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target vantorium
	./$(RUN_DIR)/apps/desktop/vantorium

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DVANTORIUM_TESTS=OFF -DVANTORIUM_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	# The launch benchmark starts the window: it runs in a virtual X server.
	for b in $(BENCH_DIR)/bench/*_bench; do \
	  case $$b in *launch_bench) xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" "$$b";; *) "$$b";; esac; \
	done

# Each fuzz target under libFuzzer for FUZZ_SECONDS, from its seed corpus;
# faults are saved into fuzz/findings/<target>/. libFuzzer comes with clang,
# which needs to be 16 or newer for the C++23 library this code uses.
fuzz:
	bash scripts/install-deps.sh --fuzz
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++-16 -DVANTORIUM_TESTS=OFF -DVANTORIUM_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

format:
	@command -v clang-format >/dev/null || { \
	  echo "make format: clang-format is missing (make deps installs it)"; exit 1; }
	git ls-files '*.h' '*.cpp' | xargs clang-format -i
