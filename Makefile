# Two commands:
#   make run   builds the program and starts it on the example mails (build/demo)
#   make test  builds everything and runs the whole test suite
# Both first install the Debian packages that are missing.

BUILD := build
SANITIZE_BUILD := build-sanitize
CMAKE_OPTIONS := -DDUNVEL_QT=ON
ifeq ($(CI),true)
CMAKE_OPTIONS += -DDUNVEL_WERROR=ON
endif

.PHONY: run test test-sanitize

define configure
	bash scripts/install-deps.sh
	cmake -S . -B $(BUILD) $(CMAKE_OPTIONS)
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
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_OPTIONS) -DDUNVEL_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j2
	cd $(SANITIZE_BUILD) && \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/reliability/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j2
