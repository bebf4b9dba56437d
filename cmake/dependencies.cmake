find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network PrintSupport Svg Multimedia MultimediaWidgets Test)
# Qt6::Test would define the folders of each target, which no shared precompiled header can match.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GMime REQUIRED IMPORTED_TARGET gmime-3.0)
# Its own flags change nothing on 64-bit Linux, and would keep mime/ from using the precompiled headers.
set_property(TARGET PkgConfig::GMime PROPERTY INTERFACE_COMPILE_OPTIONS "")
pkg_check_modules(Sodium REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(Hunspell REQUIRED IMPORTED_TARGET hunspell)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
