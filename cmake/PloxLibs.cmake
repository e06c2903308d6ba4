# PLOX_ALL_LIBS: every logic library of the tree that exists, for benchmarks and fuzz targets.
set(PLOX_ALL_LIBS "")
foreach(lib entry_app entry_tools entry_batchfiles entry_certificate entry_literal
            converter_app converter_instructions converter_pass2 converter_pass1
            coding_frontend coding_engine
            plox_dialogs plox_tables plox_xbase plox_base plox_platform)
  if(TARGET ${lib})
    list(APPEND PLOX_ALL_LIBS ${lib})
  endif()
endforeach()
