# The platform contract suite (tests/platform/contract) built for one backend: included by the test
# folders that run it (tests/platform for headless, SDL and the browser, tests/wine for Win32).
set(GW_CONTRACT_DIR "${PROJECT_SOURCE_DIR}/tests/platform/contract")

# gw_add_contract_suite(BACKEND NAME program HOOK file [LIBRARIES ...] [LABELS ...] [NO_DISCOVERY]):
# the contract suite built as `program` against the backend's library BACKEND with its hook file
# (contract/<Backend>.cpp), its tests registered one by one under LABELS. LIBRARIES adds what the hook
# needs (GTest::gtest_main unless the hook has its own main). NO_DISCOVERY leaves registering to the
# caller (a run on another system or under another program).
function(gw_add_contract_suite backend)
  cmake_parse_arguments(PARSE_ARGV 1 C "NO_DISCOVERY" "NAME;HOOK" "LIBRARIES;LABELS")
  add_executable(${C_NAME}
    "${GW_CONTRACT_DIR}/Contract.cpp" "${GW_CONTRACT_DIR}/WindowsTest.cpp" "${GW_CONTRACT_DIR}/InputTest.cpp"
    "${GW_CONTRACT_DIR}/PresentTest.cpp" "${GW_CONTRACT_DIR}/TextTest.cpp" "${GW_CONTRACT_DIR}/LoopTest.cpp"
    "${GW_CONTRACT_DIR}/${C_HOOK}")
  target_include_directories(${C_NAME} PRIVATE "${GW_CONTRACT_DIR}" "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${C_NAME} PRIVATE ${backend} ${C_LIBRARIES} GTest::gtest)
  if(NOT C_NO_DISCOVERY)
    gtest_discover_tests(${C_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${C_NAME}."
      PROPERTIES LABELS "${C_LABELS}")
  endif()
endfunction()
