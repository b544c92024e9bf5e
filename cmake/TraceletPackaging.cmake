# Install rules and the Debian package (cpack -G DEB, run by scripts/package).
# Installed layout under the prefix:
#   bin/                                  tracelet, tracelet-cli, tracelet-target
#   lib/tracelet/tracelet-demo.elf        the DEMO target's memory map (an x86 ELF file, read
#                                         for its symbols, never run)
#   lib/tracelet/tracelet-mat.so          the MATLAB writer, loaded when a .mat file is written
#   lib/python3/dist-packages/            the Python module (tracelet.cpython-*.so) and its type
#                                         hints, for the system's python3
#   share/applications, share/icons       the menu entry and its icon
#   share/doc/tracelet/                   copyright, changelog.gz, firmware/ (reference sources)
# The programs find nothing through build paths. Installed (lib/tracelet beside bin/), the window
# keeps config.dat in the per-user configuration folder, even for root.

set(TRACELET_PACKAGE_MAINTAINER "Tracelet developers <tracelet@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# Debian wants 0755 folders whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Installing builds nothing: scripts/package builds the shipped targets (tracelet_shipped) first,
# instead of the whole tree with its tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TRACELET_DOC_DIR share/doc/tracelet)

install(TARGETS tracelet tracelet-cli tracelet-target RUNTIME DESTINATION bin)
install(FILES ${TRACELET_DEMO_ELF} DESTINATION ${TRACELET_INSTALL_DATA_DIR})
# A library, not a program: Debian wants it without the executable bits.
install(TARGETS tracelet-mat LIBRARY DESTINATION ${TRACELET_INSTALL_DATA_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The system's python3 looks here; the module finds the MATLAB writer two folders up.
set(TRACELET_PYTHON_DIR lib/python3/dist-packages)
install(TARGETS tracelet_python LIBRARY DESTINATION ${TRACELET_PYTHON_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES python/tracelet.pyi DESTINATION ${TRACELET_PYTHON_DIR})
install(FILES packaging/tracelet.desktop DESTINATION share/applications)
install(FILES packaging/tracelet.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES packaging/copyright DESTINATION ${TRACELET_DOC_DIR})
# The firmware as a board's developer copies it; cortex-m3/ builds on its own with the cross
# compiler, firmware/CMakeLists.txt only builds it into our simulated target.
file(GLOB TRACELET_FIRMWARE_SOURCES CONFIGURE_DEPENDS firmware/*.c firmware/*.h)
install(FILES ${TRACELET_FIRMWARE_SOURCES} DESTINATION ${TRACELET_DOC_DIR}/firmware)
install(DIRECTORY firmware/cortex-m3 DESTINATION ${TRACELET_DOC_DIR}/firmware)
# The DEMO ELF file is read for its symbols and debug information, never run: it has neither a
# C library nor a reason to lose its debug information.
install(FILES packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME tracelet)

# Debian's changelog of the package, compressed as dpkg tools expect it.
set(TRACELET_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(packaging/changelog.in ${TRACELET_CHANGELOG} @ONLY)
add_custom_command(OUTPUT ${TRACELET_CHANGELOG}.gz
    COMMAND gzip -9nkf ${TRACELET_CHANGELOG}
    DEPENDS ${TRACELET_CHANGELOG}
    VERBATIM)
install(FILES ${TRACELET_CHANGELOG}.gz DESTINATION ${TRACELET_DOC_DIR})

add_custom_target(tracelet_shipped ALL DEPENDS ${TRACELET_CHANGELOG}.gz)
add_dependencies(tracelet_shipped tracelet tracelet-cli tracelet-target tracelet-mat demo_elf
                 tracelet_python)

set(CPACK_PACKAGE_NAME tracelet)
set(CPACK_PACKAGE_VENDOR "The Tracelet developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live plots of microcontroller variables over a serial line")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TRACELET_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tracelet is a desktop oscilloscope of a microcontroller's memory: a small
monitor routine on the target sends up to four 16-bit variables, and
Tracelet plots them live as scrolling traces, with zoom, cursors, trigger,
statistics, recording and exports (CSV, MATLAB).
.
The package holds the window (tracelet), a headless capture tool
(tracelet-cli), a simulated target on a pseudo-terminal (tracelet-target),
a Python module (import tracelet) and the reference firmware sources.")
# The libraries come from what the programs and the MATLAB writer link (Qt 6, libdw, libmatio,
# ...); Qt's platform plugins are only recommended by Qt, and without them no window opens.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module is built for one python3 version (its ABI tag) and hands out NumPy arrays.
string(REPLACE "." ";" TRACELET_PYTHON_VERSION_PARTS ${TRACELET_PYTHON_VERSION})
list(GET TRACELET_PYTHON_VERSION_PARTS 1 TRACELET_PYTHON_MINOR)
math(EXPR TRACELET_PYTHON_NEXT_MINOR "${TRACELET_PYTHON_MINOR} + 1")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, python3 (>= ${TRACELET_PYTHON_VERSION}), python3 (<< 3.${TRACELET_PYTHON_NEXT_MINOR}), python3-numpy")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gcc-arm-none-eabi")

include(CPack)
