# The navigation model's readers of outside bytes: track files.
qv_add_fuzz_target(TrackFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrackFileFuzz.cpp LINK QvNav MUTATIONS 3000)
# Polar diagrams, time series windows and the tidal event blocks of
# current-station data.
qv_add_fuzz_target(PolarDiagram SOURCES ${CMAKE_CURRENT_LIST_DIR}/PolarDiagramFuzz.cpp LINK QvNav)
# Each input writes a file and reads windows: fewer mutations keep CI short.
qv_add_fuzz_target(TimeSeries SOURCES ${CMAKE_CURRENT_LIST_DIR}/TimeSeriesFuzz.cpp LINK QvNav MUTATIONS 1000)
qv_add_fuzz_target(TideEvents SOURCES ${CMAKE_CURRENT_LIST_DIR}/TideEventsFuzz.cpp LINK QvNav MUTATIONS 1000)
# AIS payloads: de-armouring, every decoder and the target list.
qv_add_fuzz_target(AIS SOURCES ${CMAKE_CURRENT_LIST_DIR}/AISFuzz.cpp LINK QvNav)
# The own ship's GPS fed through a port and its host (GGA, GLL, GSA, GSV, RMC,
# VTG and any other bytes) with the own ship's update: positions, velocities
# and the satellite table stay finite, bounded and free of phantoms.
qv_add_fuzz_target(OwnShipGPS SOURCES ${CMAKE_CURRENT_LIST_DIR}/OwnShipGPSFuzz.cpp LINK QvNav MUTATIONS 1000)
