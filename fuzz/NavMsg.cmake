# The instrument link's readers of outside bytes: NMEA 0183 sentences
# (receiver, protocol dispatch, every parser, rendering).
qv_add_fuzz_target(NMEA SOURCES ${CMAKE_CURRENT_LIST_DIR}/NMEAFuzz.cpp LINK QvNavMsg)
# The Garmin link's records (every decoder under every type number; D800
# into a GPS device).
qv_add_fuzz_target(GarminRecords SOURCES ${CMAKE_CURRENT_LIST_DIR}/GarminRecordsFuzz.cpp LINK QvNavMsg)
# The wave reader in front of the platform's sound player.
qv_add_fuzz_target(Wave SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveFuzz.cpp LINK QvNavMsg)
# The Garmin link receiver (serial DLE/ETX framing and USB-style blocks).
qv_add_fuzz_target(GarminLink SOURCES ${CMAKE_CURRENT_LIST_DIR}/GarminLinkFuzz.cpp LINK QvNavMsg)
# The instrument devices that take NMEA sentences (heading, speed, depth,
# wind) and the AIS receiver's reassembly and de-armouring.
qv_add_fuzz_target(NMEADevices SOURCES ${CMAKE_CURRENT_LIST_DIR}/NMEADevicesFuzz.cpp LINK QvNavMsg)
# The waypoint and route transfers' download state machines (generic,
# Furuno, Magellan) and the Magellan upload's acknowledgements.
qv_add_fuzz_target(NMEATransfers SOURCES ${CMAKE_CURRENT_LIST_DIR}/NMEATransfersFuzz.cpp LINK QvNavMsg)
# The Garmin protocol's packet dispatch and its transfers (connect, download,
# upload) on a fake serial or USB-style port.
qv_add_fuzz_target(GarminTransfers SOURCES ${CMAKE_CURRENT_LIST_DIR}/GarminTransfersFuzz.cpp LINK QvNavMsg)
