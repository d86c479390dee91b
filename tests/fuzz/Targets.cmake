# The names of the fuzz targets of FuzzTargets.h, one libFuzzer driver and one
# bounded run each. Seeds kept beside them: seeds/<name>/ (see FuzzTargets.h).
set(FUZZ_TARGETS
  nrbf preferences scene prefab bundle_file manifest shader_variants asset_payload
  check_file resource_list config_txt scene_list mine_frames gzip websocket_frames code_payload
  skeleton audio_clip video mine_statuses emoji_table zip_archive
  tilemap_xml tilemap_rle tileset tilemap_data
  input_script)
