# The README's two commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
SHELL := /bin/bash

.PHONY: deps run test build-release build-ci package clean

deps:
	@bash scripts/install-deps

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build-release
	exec build/release/src/app/kestrova

# The Debian package of the release build: build/release/kestrova_<version>_<arch>.deb.
package: build-release
	cmake --build --preset release --target package

build-ci: deps
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS)

# A private session bus keeps tests away from the desktop's own services, and a throw-away home keeps
# whatever that bus starts (a keyring, a portal) out of the real one. The release build is there for the
# smoke label, which runs the real program as users do, and the package for the package label.
test: build-ci build-release package
	@home=$$(mktemp -d) && trap 'rm -rf "$$home"' EXIT && \
	  HOME="$$home" XDG_CONFIG_HOME="$$home/.config" XDG_DATA_HOME="$$home/.local/share" \
	  XDG_CACHE_HOME="$$home/.cache" dbus-run-session -- ctest --preset ci -j $(JOBS) | tee "$$home/ctest.log"; \
	  status=$${PIPESTATUS[0]}; \
	  if [ -s build/ci/release-smoke.txt ]; then echo; cat build/ci/release-smoke.txt; fi; \
	  grep -E '^[0-9]+% tests passed' "$$home/ctest.log"; exit $$status

clean:
	rm -rf build
