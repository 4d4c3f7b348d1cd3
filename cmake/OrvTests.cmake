# How the test programs' tests become CTest entries: each GoogleTest test is an entry of its own
# (found by listing the program after it is built), labelled with the folder its program tests, so
# that `ctest -R Name` runs one test and `ctest -L engine/storage` one folder's tests.

# The tests that run far longer than the rest. CTest starts the tests of highest cost first;
# giving these theirs lets them start at once even on a first run, when CTest has measured nothing
# yet, so that they do not run on at the end with the other cores idle. Each entry is a pattern of
# test names and its cost: the seconds it took in the test build on a busy machine, which only
# orders them.
set(ORV_LONG_TESTS
  "^OrvPPM\\.RoundTripsEverySizeAndKind$" 590
  "^DamagedFileCampaign\\.EveryDamagedFileGivesAnEngineErrorOrAFaithfulRead$" 500
  "^CompressionFuzzTest\\.MutatedBLOBCarriers$" 241
  "^CompressionFuzzTest\\.MutatedCompressedBuffers$" 167
  "^DiskTableCrashTest\\.AKilledProgramLeavesAFileThatOpensAndKeepsWhatItCommitted$" 147
  "^DiskTableDataTest\\.TenThousandRowsReadBackInAnotherProcessInEveryOrder$" 134
  "^TableCommitCrashTest\\.EveryTableCommitThatReturnedSurvivesACrash" 120
  "^CommitCrashTest\\.EveryCommitThatReturnedSurvivesACrash" 100
  "^DiskBlobManagerTest\\.AMegabyteRoundTripsWithEachCompressionAndGivesItsPagesBack$" 73
  "^TableCommitCrashTest\\.WithoutTheJournalTableCrashesLeaveFilesToRepair$" 73
  "^TableCommitCrashTest\\.AProgramKilledInATableCommitIsRolledBack" 73
  "^InternalTransactedFileTest\\.DamagedChainsEndInTheContentOrAnEngineError$" 62
  "^CommitCrashTest\\.WithoutTheJournalCrashesLeaveFilesToRepair$" 48
)

# Makes the tests of test program `target` CTest entries with the label `folder` and the
# environment settings `environment` (a list of NAME=value).
function(orv_discover_tests target folder environment)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  # The tests are known only once the program is built, so their properties are set by a script
  # that CTest reads after the list of tests (which sets <target>_TESTS). Setting them here, through
  # gtest_discover_tests, would split a list of environment settings into separate arguments.
  set(long_tests "")
  set(patterns ${ORV_LONG_TESTS})
  while(patterns)
    list(POP_FRONT patterns pattern cost)
    string(APPEND long_tests "    if(test MATCHES [==[${pattern}]==])\n"
                             "      set_tests_properties(\${test} PROPERTIES COST ${cost})\n"
                             "    endif()\n")
  endwhile()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
  file(CONFIGURE OUTPUT ${script} @ONLY CONTENT [==[
if(@target@_TESTS)
  set_tests_properties(${@target@_TESTS} PROPERTIES LABELS "@folder@" ENVIRONMENT "@environment@")
  foreach(test IN LISTS @target@_TESTS)
@long_tests@  endforeach()
endif()
]==])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
