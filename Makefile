# Commands:
#   make run           builds the program and starts it on the example mails (build/demo)
#   make test          builds everything and runs the whole test suite
#   make test-sanitize the whole suite again with the sanitizers
#   make package       builds the Debian package and the Windows archive
#   make test-package  builds both and tries the Debian package as a user would
# Each first installs the Debian packages that are missing. The build folders
# and their options are the configure presets of CMakePresets.json.

BUILD := build
SANITIZE_BUILD := build-sanitize
RELEASE_BUILD := build-release
WINDOWS_BUILD := build-win
CMAKE_OPTIONS :=
ifeq ($(CI),true)
CMAKE_OPTIONS += -DDUNVEL_WERROR=ON
endif

.PHONY: run test test-sanitize package test-package

define configure
	bash scripts/install-deps.sh
	cmake --preset default -B $(BUILD) $(CMAKE_OPTIONS)
endef

run:
	$(configure)
	cmake --build $(BUILD) --target Dunvel dunvel_xwindow -j2
	bash scripts/prepare-demo.sh $(BUILD)
	bash scripts/run-demo.sh $(BUILD)

test:
	$(configure)
	cmake --build $(BUILD) -j2
	cd $(BUILD) && ctest --output-on-failure -j2

# The whole suite again, built with the address and undefined-behaviour
# sanitizers; CI runs it after make test. The suppressions cover memory that
# the system's font and session-bus libraries keep for the Qt front end.
test-sanitize:
	bash scripts/install-deps.sh
	cmake --preset sanitize -B $(SANITIZE_BUILD) $(CMAKE_OPTIONS)
	cmake --build $(SANITIZE_BUILD) -j2
	cd $(SANITIZE_BUILD) && \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/reliability/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j2

# The Debian package from the release build, the Windows archive from the
# cross build (whose compiler scripts/windows-test.sh installs).
package:
	bash scripts/install-deps.sh
	bash scripts/windows-test.sh --install-only
	cmake --preset release -B $(RELEASE_BUILD) $(CMAKE_OPTIONS)
	cmake --build $(RELEASE_BUILD) --target Dunvel -j2
	cd $(RELEASE_BUILD) && cpack -G DEB
	cmake --preset windows -B $(WINDOWS_BUILD) $(CMAKE_OPTIONS)
	cmake --build $(WINDOWS_BUILD) --target Dunvel -j2
	cd $(WINDOWS_BUILD) && cpack -G ZIP
	@echo "Packages:" $(RELEASE_BUILD)/dunvel_*.deb $(WINDOWS_BUILD)/Dunvel-*-windows-x64.zip

# The Debian package tried as a user would: checked by lintian, installed,
# started on the example mails and removed (tests/package/deb_test.sh; needs
# root for dpkg). The Windows archive is tried under Wine by
# scripts/windows-test.sh. CI runs both.
test-package: package
	$(configure)
	cmake --build $(BUILD) --target dunvel_xwindow -j2
	bash tests/package/deb_test.sh "$$(ls -t $(RELEASE_BUILD)/dunvel_*.deb | head -n1)" \
	  $(BUILD)/tests/e2e/dunvel_xwindow
