# Every fuzz target and the libraries it reads bytes with: the fuzz build (fuzz/) and the corpus
# replay in the ordinary build (tests/fuzz) both take the list from here.
set(MARVO_FUZZ_TARGETS relay jobstream status_record settings_record custom_paper bmp image profile jbig)
set(MARVO_FUZZ_LIBS_relay marvo_relay_core)
set(MARVO_FUZZ_LIBS_jobstream marvo_jobstream)
set(MARVO_FUZZ_LIBS_status_record marvo_lm_monitor_core)
set(MARVO_FUZZ_LIBS_settings_record marvo_settings)
set(MARVO_FUZZ_LIBS_custom_paper marvo_settings)
set(MARVO_FUZZ_LIBS_bmp marvodr_core)
set(MARVO_FUZZ_LIBS_image marvo_inputs)
set(MARVO_FUZZ_LIBS_profile marvo_platform)
set(MARVO_FUZZ_LIBS_jbig marvodr_jbig)
