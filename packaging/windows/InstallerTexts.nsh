; The installer's own texts in English, one LangString each. The template of
; the launcher's catalogs takes them from here (scripts/make-pot.sh), and the
; build writes the other languages' from po/<language>.po
; (scripts/installer-texts.py). NSIS expands $0, $INSTDIR, ${VERSION} and the
; like where a text is shown: a translation keeps them as they are.
LangString TEXT_CAPTION ${LANG_ENGLISH} "Ostrel ${VERSION} Setup"
LangString TEXT_RUN ${LANG_ENGLISH} "Run Ostrel"
LangString TEXT_SECTION_DESKTOP ${LANG_ENGLISH} "Desktop shortcut"
LangString TEXT_NEEDS_ADMIN ${LANG_ENGLISH} "Installing or removing Ostrel needs administrator rights."
LangString TEXT_RUNNING ${LANG_ENGLISH} "Ostrel is running. Close its window, then choose Retry."
LangString TEXT_NO_DROP_FOLDER ${LANG_ENGLISH} "Setup could not create the folder ${DROP_FOLDER}."
LangString TEXT_NO_DROP_RIGHTS ${LANG_ENGLISH} "Setup could not let every user drop files into ${DROP_FOLDER}."
LangString TEXT_STEPS_IN_LOG ${LANG_ENGLISH} "The steps are in $INSTDIR\install.log."
LangString TEXT_NEWER_INSTALLED ${LANG_ENGLISH} "Ostrel $0 is installed, which is newer than this Setup's ${VERSION}.$\r$\n$\r$\nReplace it with the older version ${VERSION}?"
LangString TEXT_FILES_IN_USE ${LANG_ENGLISH} "Some of Ostrel's files are in use; Windows removes them when it restarts."
