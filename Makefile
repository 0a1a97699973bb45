# Two commands:
#   make run   builds the program and starts it on the example mails (build/demo)
#   make test  builds everything and runs the whole test suite
# Both first install the Debian packages that are missing.

BUILD := build
CMAKE_OPTIONS := -DDUNVEL_QT=ON
ifeq ($(CI),true)
CMAKE_OPTIONS += -DDUNVEL_WERROR=ON
endif

.PHONY: run test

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
