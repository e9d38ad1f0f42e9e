# The README's two commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
SHELL := /bin/bash

.PHONY: deps run test build-release build-ci clean

deps:
	@bash scripts/install-deps

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build-release
	@if [ -x build/release/src/app/kestrova ]; then \
	  exec build/release/src/app/kestrova; \
	else \
	  exec build/release/tools/kestrova-probe/kestrova-probe; \
	fi

build-ci: deps
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS)

# A private session bus keeps tests away from the desktop's own services.
test: build-ci
	dbus-run-session -- ctest --preset ci -j $(JOBS)

clean:
	rm -rf build
