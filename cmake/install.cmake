# An installation has the layout of the build folder: the program finds its modules in ../lib/quillet and its data
# in ../share/quillet, wherever the prefix is. The desktop finds the entry, the icon and the manual page.
install(TARGETS quillet RUNTIME DESTINATION bin)
install(DIRECTORY resources/ DESTINATION share/quillet PATTERN quillet.desktop EXCLUDE)
install(FILES resources/quillet.desktop DESTINATION share/applications)
install(FILES resources/icons/quillet.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES docs/quillet.1 DESTINATION share/man/man1)
