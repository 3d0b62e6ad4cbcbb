# Read by cpack before it makes any package (CPACK_PROJECT_CONFIG_FILE): refuses
# packages that would ship something other than what a user should get.

# A build for tests points the drop folder into its own tree; a package of it
# would create that folder on users' machines and drop files there.
if(NOT CPACK_OSTREL_DROP_FOLDER STREQUAL CPACK_OSTREL_DEFAULT_DROP_FOLDER)
  message(FATAL_ERROR
    "This build copies dropped files into '${CPACK_OSTREL_DROP_FOLDER}'; packages are made "
    "only from a build with the default drop folder '${CPACK_OSTREL_DEFAULT_DROP_FOLDER}' "
    "(scripts/package.sh makes one).")
endif()

# The changelog the packages carry must describe the version they are.
file(STRINGS "${CPACK_OSTREL_CHANGELOG}" _first_entry LIMIT_COUNT 1)
string(REPLACE "." "\\." _version_pattern "${CPACK_PACKAGE_VERSION}")
if(NOT _first_entry MATCHES "^ostrel \\(${_version_pattern}\\) ")
  message(FATAL_ERROR
    "packaging/changelog does not start with an entry for version ${CPACK_PACKAGE_VERSION} "
    "(\"ostrel (${CPACK_PACKAGE_VERSION}) ...\"); add one first.")
endif()
