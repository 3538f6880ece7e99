#!/usr/bin/env python3
"""make-geodetic-tables.py: writes the built-in ellipsoid and datum rows of
QvLibC/Geodesy from the public WGS 84 tables.

Where the numbers come from
  - Debian package `geotranz` (NGA's GEOTRANS): /usr/share/geotranz/data/
    ellips.dat (reference ellipsoids, NIMA TR8350.2 Appendix A) and
    3_param.dat (three-parameter shifts to WGS 84, NIMA TR8350.2 Appendix B).
  - The rows of this program that carry values of their own (the datums with
    seven parameters and the national three-parameter shifts, and the
    ellipsoids whose values our charts have always used) are written below,
    and where they differ from the public table they win: the script prints
    every such difference so that a reviewer sees it.
  - Ellipsoids that TR8350.2 does not list come from the EPSG Geodetic
    Parameter Dataset, PROJ's ellipsoid list or the named literature (see
    SUPPLEMENT_ELLIPSOIDS); each row's citation text says which.

geotranz is a generation-time tool only: it is never a build or CI
dependency. Run (after `apt-get install geotranz`):

    tools/make-geodetic-tables.py [--data DIR] [--out DIR]

and commit the two .cpp files it writes:
    QvLibC/Geodesy/QvBuiltInEllipsoidRows.cpp
    QvLibC/Geodesy/QvBuiltInDatumRows.cpp
Texts are written as Windows-1252 bytes (octal escapes), as the program
keeps them.
"""

import argparse
import math
import sys
from pathlib import Path

# --------------------------------------------------------------------------
# Citations (texts of the program; no operation depends on their wording).

CIT_TR8350_A = "NIMA TR8350.2, 3rd edition (2000), Appendix A"
CIT_PROGRAM_ELLIPSOID = "Program ellipsoid values (NIMA TR8350.2 Appendix A, rounded as used in charts)"
CIT_EPSG = "EPSG Geodetic Parameter Dataset"
CIT_PROJ = "PROJ ellipsoid list"
CIT_LITERATURE = "Published geodetic literature (national survey values)"

CIT_TR8350_B = "NIMA TR8350.2, 3rd edition, Amendment 1 (2000), Appendix B"
CIT_WGS_DEFINITION = "NIMA TR8350.2, 3rd edition (2000): WGS 84 definition and WGS 72 to WGS 84"
CIT_NATIONAL = "EPSG Geodetic Parameter Dataset and national survey publications"
CIT_RD = "Rijksdriehoeksmeting: RD to WGS 84 seven-parameter approximation"
CIT_UNKNOWN = "Source unknown"

# --------------------------------------------------------------------------
# Ellipsoid rows in table order: code, name, region, class.

ELLIPSOIDS = [
    ("AA", "Airy", "Great Britain", 1),
    ("AM", "Modified Airy", "Ireland", 1),
    ("AN", "Australian National", "Australia", 1),
    ("AP", "APL 4.5 (1968)", "", 3),
    ("AT", "Average Terrestrial System 1977", "Canada", 3),
    ("AW", "Airy (War Office)", "", 3),
    ("BM", "Modified Bessel", "Norway", 3),
    ("BN", "Bessel 1841", "Namibia", 1),
    ("BR", "Bessel 1841", "Europe, Ethiopia, Indonesia, Japan, Korea", 1),
    ("BS", "Bessel 1841", "Suriname", 3),
    ("CA", "Clarke 1858", "", 3),
    ("CB", "Clarke 1858 (Modified)", "", 3),
    ("CC", "Clarke 1866", "North America, Philippines", 1),
    ("CD", "Clarke 1880", "Africa, France", 1),
    ("CE", "Clarke 1880 (Cape)", "", 3),
    ("CF", "Clarke 1880", "Israel, Palestine", 3),
    ("CG", "Clarke 1880 IGN", "France", 1),
    ("CI", "Clarke 1880", "Syria", 3),
    ("CJ", "Clarke 1880", "Fiji", 3),
    ("DA", "Andrae 1876", "Danmark, Iceland", 3),
    ("DB", "Delambre 1810", "Belgium", 3),
    ("DC", "Delambre (Carte de France)", "France", 3),
    ("EA", "Everest", "India 1830", 1),
    ("EB", "Everest", "Brunei, E. Malaysia (Sabah and Sarawak)", 1),
    ("EC", "Everest", "India 1956", 1),
    ("ED", "Everest", "W. Malaysia 1969", 1),
    ("EE", "Everest", "W. Malaysia, Singapore", 1),
    ("EF", "Everest", "Pakistan", 1),
    ("FA", "Modified Fischer 1960", "Singapore, South Asia", 1),
    ("FC", "Fischer 1968", "", 3),
    ("FM", "Fischer 1960 (Mercury)", "", 3),
    ("GE", "Germaine", "Djbouti", 3),
    ("HA", "Hayford", "", 3),
    ("HE", "Helmert 1906", "", 1),
    ("HO", "Hough 1960", "Marshall Islands", 1),
    ("IA", "IAG Best Estimate 1975", "World", 3),
    ("ID", "Indonesian 1974", "", 1),
    ("IN", "International 1924", "World", 1),
    ("KA", "Krassovsky 1940", "Russia", 1),
    ("KB", "Krayenhoff 1827", "", 3),
    ("NW", "NWL-8E (Naval Weapons Lab)", "", 3),
    ("PM", "Plessis Modified", "France", 3),
    ("PR", "Plessis Reconstituted", "France", 3),
    ("RE", "Geodetic Reference System 1967", "", 3),
    ("RF", "Geodetic Reference System 1980", "World", 1),
    ("SA", "South American 1969", "South America", 1),
    ("SG", "Soviet Geodetic System 1985", "Russia", 3),
    ("SN", "Soviet Geodetic System 1990 (GLONASS)", "World", 3),
    ("ST", "Struve 1860", "", 3),
    ("SV", "Svanberg", "", 3),
    ("WA", "Walbeck 1819 (Planheft 1942)", "", 3),
    ("WB", "Walbeck 1819 (AMS 1963)", "", 3),
    ("WC", "World Geodetic System 1966", "World", 3),
    ("WD", "WGS 1972", "World", 1),
    ("WE", "WGS 1984", "World", 1),
    ("WO", "WO Ghana", "Ghana", 1),
    ("WS", "World Geodetic System 1960", "World", 3),
]

# The program's own values (semi-major axis m, inverse flattening); they win
# over ellips.dat where the two differ.
PROGRAM_ELLIPSOIDS = {
    "WE": (6378137.0, 298.257223563),
    "RF": (6378137.0, 298.257222101),
    "WD": (6378135.0, 298.26),
    "IN": (6378388.0, 297.0),
    "BR": (6377397.155, 299.15281285),
    "AA": (6377563.396, 299.3249646),
    "CC": (6378206.4, 294.9786982),
    "KA": (6378245.0, 298.3),
    "CF": (6378300.782, 293.4663076056),
    "SG": (6378136.0, 298.25699998161),
    "SN": (6378136.0, 298.25783935208),
    "WO": (6378300.0, 296.0000156),
}

# Ellipsoids that ellips.dat does not list: (a, inverse flattening, citation).
CLARKE_FOOT_M = 0.3047972654  # Clarke's foot, EPSG unit 9005
INTERNATIONAL_FOOT_M = 0.3048  # EPSG unit 9002
SUPPLEMENT_ELLIPSOIDS = {
    "AP": (6378144.0, 298.23, CIT_LITERATURE + ": APL 4.5 (1968)"),
    "AT": (6378135.0, 298.257, CIT_EPSG + ", ellipsoid 7041"),
    "AW": (6377542.178, 299.3249646, CIT_LITERATURE + ": Airy 1830 in War Office units"),
    "BM": (6377492.018, 299.1528128, CIT_EPSG + ", ellipsoid 7005"),
    "BS": (6377397.155, 299.1528128, CIT_EPSG + ", ellipsoid 7004"),
    # EPSG 7007 is defined in Clarke's feet: a = 20926348, b = 20855233.
    "CA": (20926348.0 * CLARKE_FOOT_M, 20926348.0 / (20926348.0 - 20855233.0),
           CIT_EPSG + ", ellipsoid 7007"),
    "CB": (6378235.6, 294.2606768, CIT_LITERATURE + ": Clarke 1858 in metres"),
    "CE": (6378249.145, 293.4663077, CIT_EPSG + ", ellipsoid 7013"),
    "CI": (6378247.842, 293.46599, CIT_LITERATURE + ": Clarke 1880 (Syria)"),
    # EPSG 7055 is defined in international feet: a = 20926202, b = 20854895.
    "CJ": (20926202.0 * INTERNATIONAL_FOOT_M, 20926202.0 / (20926202.0 - 20854895.0),
           CIT_EPSG + ", ellipsoid 7055"),
    "DA": (6377104.43, 300.0, CIT_PROJ + ", andrae"),
    "DB": (6376428.0, 311.5, CIT_PROJ + ", delmbr"),
    "DC": (6376985.0, 308.64, CIT_LITERATURE + ": IGN, Delambre (Carte de France)"),
    "FC": (6378150.0, 298.3, CIT_PROJ + ", fschr68"),
    "FM": (6378166.0, 298.3, CIT_PROJ + ", fschr60"),
    "GE": (6378284.0, 294.0, CIT_LITERATURE + ": IGN, Germaine"),
    "HA": (6378388.0, 297.0, CIT_EPSG + ", ellipsoid 7022"),
    "IA": (6378140.0, 298.257, CIT_EPSG + ", ellipsoid 7049"),
    "KB": (6376950.4, 309.65, CIT_LITERATURE + ": Krayenhoff 1827 (Netherlands)"),
    "NW": (6378145.0, 298.25, CIT_LITERATURE + ": NWL-8E"),
    "PM": (6376523.0, 6376523.0 / (6376523.0 - 6355863.0), CIT_PROJ + ", plessis"),
    "PR": (6376523.0, 308.64, CIT_EPSG + ", ellipsoid 7027"),
    "RE": (6378160.0, 298.247167427, CIT_EPSG + ", ellipsoid 7036"),
    "ST": (6378298.3, 294.73, CIT_EPSG + ", ellipsoid 7028"),
    "SV": (6376797.0, 304.2506, CIT_LITERATURE + ": Svanberg (Sweden)"),
    "WA": (6376895.0, 302.78, CIT_LITERATURE + ": Walbeck 1819, Planheft 1942"),
    "WB": (6376896.0, 302.78, CIT_PROJ + ", walbeck"),
    "WC": (6378145.0, 298.25, CIT_PROJ + ", WGS66"),
    "WS": (6378165.0, 298.3, CIT_PROJ + ", WGS60"),
}

# --------------------------------------------------------------------------
# Datum rows in table order, grouped by name: (name, ellipsoid, [(code, region)]).

DATUM_GROUPS = [
    ('Accra', 'WO', [
        ('ACC', 'Ghana'),
    ]),
    ('Adindan', 'CD', [
        ('ADI-A', 'Ethiopia'),
        ('ADI-B', 'Sudan'),
        ('ADI-C', 'Mali'),
        ('ADI-D', 'Senegal'),
        ('ADI-E', 'Burkina Faso'),
        ('ADI-F', 'Cameroon'),
        ('ADI-M', 'Mean Solution (Ethiopia, Sudan)'),
    ]),
    ('Afgooye', 'KA', [
        ('AFG', 'Somalia'),
    ]),
    ('Antigua Island Astro 1943', 'CD', [
        ('AIA', 'Antigua and Leeward Islands'),
    ]),
    ('Ain el Abd 1970', 'IN', [
        ('AIN-A', 'Bahrain Island'),
        ('AIN-B', 'Saudi Arabia'),
    ]),
    ('American Samoa 1962', 'CC', [
        ('AMA', 'American Samoa Islands'),
    ]),
    ('Anna 1 Astro 1965', 'AN', [
        ('ANO', 'Cocos Islands'),
    ]),
    ('ARC 1950', 'CD', [
        ('ARF-A', 'Botswana'),
        ('ARF-B', 'Lesotho'),
        ('ARF-C', 'Malawi'),
        ('ARF-D', 'Swaziland'),
        ('ARF-E', 'Zaire'),
        ('ARF-F', 'Zambia'),
        ('ARF-G', 'Zimbabwe'),
        ('ARF-H', 'Burundi'),
        ('ARF-M', 'Mean Solution (Botswana, Lesotho, Malawi, Swaziland, Zaire, Zambia, Zimbabwe)'),
    ]),
    ('ARC 1960', 'CD', [
        ('ARS-A', 'Kenya'),
        ('ARS-B', 'Tanzania'),
        ('ARS-M', 'Mean Solution (Kenya, Tanzania)'),
    ]),
    ('Ascension Island 1958', 'IN', [
        ('ASC', 'Ascension Island'),
    ]),
    ('Montserrat Island Astro 1958', 'CD', [
        ('ASM', 'Montserrat and Leeward Islands'),
    ]),
    ('Astronomical Station 1952', 'IN', [
        ('ASQ', 'Marcus Island'),
    ]),
    ('Astro Beacon "E" 1945', 'IN', [
        ('ATF', 'Iwo Jima'),
    ]),
    ('Australian Geodetic 1966', 'AN', [
        ('AUA', 'Australia, Tasmania'),
    ]),
    ('Australian Geodetic 1984', 'AN', [
        ('AUG', 'Australia, Tasmania'),
    ]),
    ('Djakarta (Batavia)', 'BR', [
        ('BAT', 'Sumatra (Indonesia)'),
    ]),
    ('Belgian Datum 1972', 'IN', [
        ('BD72', 'Belgium'),
    ]),
    ('Bekaa Base South End', 'CG', [
        ('BEK', 'Lebanon'),
    ]),
    ('Bermuda 1957', 'CC', [
        ('BER', 'Bermuda Islands'),
    ]),
    ('Bissau', 'IN', [
        ('BID', 'Guinea-Bissau'),
    ]),
    ('Bogota Observatory', 'IN', [
        ('BOO', 'Colombia'),
    ]),
    ('Bern 1898', 'BR', [
        ('BRE', 'Switzerland'),
    ]),
    ('Bukit Rimpah', 'BR', [
        ('BUR', 'Bangka and Belitung Islands (Indonesia)'),
    ]),
    ('Cape Canaveral', 'CC', [
        ('CAC', 'Mean Solution (Bahamas, Florida)'),
    ]),
    ('Campo Inchauspe 1969', 'IN', [
        ('CAI', 'Argentina'),
    ]),
    ('Canton Astro 1966', 'IN', [
        ('CAO', 'Phoenix Islands'),
    ]),
    ('Cape', 'CD', [
        ('CAP', 'South Africa'),
    ]),
    ('Camp Area Astro', 'IN', [
        ('CAZ', 'Camp McMurdo Area (Antarctica)'),
    ]),
    ('S-JTSK', 'BR', [
        ('CCD', 'Czechoslavakia'),
    ]),
    ('Carthage', 'CD', [
        ('CGE', 'Tunisia'),
    ]),
    ('Chatham Island Astro 1971', 'IN', [
        ('CHI', 'Chatham Island (New Zealand)'),
    ]),
    ('Chua Astro', 'IN', [
        ('CHU', 'Paraguay'),
    ]),
    ('Corrego Alegre', 'IN', [
        ('COA', 'Brazil'),
    ]),
    ('Dabola', 'CD', [
        ('DAL', 'Guinea'),
    ]),
    ('Deception Island', 'CD', [
        ('DID', 'Deception Island, Antarctica'),
    ]),
    ('Gux 1 Astro', 'IN', [
        ('DOB', 'Guadalcanal Island'),
    ]),
    ('Easter Island 1967', 'IN', [
        ('EAS', 'Easter Island'),
    ]),
    ('Wake-Eniwetok 1960', 'HO', [
        ('ENW', 'Marshall Islands'),
    ]),
    ('Co-ordinate System 1937 of Estonia', 'BR', [
        ('EST', 'Estonia'),
    ]),
    ('European 1950', 'IN', [
        ('EUR-A', 'Western Europe (Austria, Denmark, France, Germany, Netherlands, Switzerland)'),
        ('EUR-B', 'Greece'),
        ('EUR-C', 'Finland, Norway'),
        ('EUR-D', 'Portugal, Spain'),
        ('EUR-E', 'Cyprus'),
        ('EUR-F', 'Egypt'),
        ('EUR-G', 'England, Channel Islands, Scotland, Shetland Islands'),
        ('EUR-H', 'Iran'),
        ('EUR-I', 'Sardinia (Italy)'),
        ('EUR-J', 'Sicily (Italy)'),
        ('EUR-K', 'England, Ireland, Scotland, Shetland Islands'),
        ('EUR-L', 'Malta'),
        ('EUR-M', 'Mean Solution (Austria, Belgium, Denmark, Finland, France, Germany, Gibraltar, Greece, Italy, Luxembourg, Netherlands, Norway, Portugal, Spain, Sweden, Switzerland'),
        ('EUR-S', 'Iraq, Israël, Jordan, Kuwait, Lebanon, Saudi Arabia, Syria'),
        ('EUR-T', 'Tunisia'),
    ]),
    ('European 1979', 'IN', [
        ('EUS', 'Mean Solution (Austria, Finland, NetherlandsNorway, Spain, Sweden, Swizerland'),
    ]),
    ('Oman', 'CD', [
        ('FAH', 'Oman'),
    ]),
    ('Observatorio Meteorologico 1939', 'IN', [
        ('FLO', 'Corvo and Flores Islands (Azores)'),
    ]),
    ('Fort Thomas 1955', 'CD', [
        ('FOT', 'Nevis, St.Kitts and Leeward Islands'),
    ]),
    ('Gan 1970', 'IN', [
        ('GAA', 'Republic of Maldives'),
    ]),
    ('Geocentric Datum Australia', 'RF', [
        ('GDS', 'Australia'),
    ]),
    ('Geodetic Datum 1949', 'IN', [
        ('GEO', 'New Zealand'),
    ]),
    ('DOS 1968', 'IN', [
        ('GIZ', 'Gizo Island (New Georgia Islands)'),
    ]),
    ('Graciosa Base SW 1948', 'IN', [
        ('GRA', 'Faial, Graciosa, Pico, Sao Jorge, Terceira Islands (Azores)'),
    ]),
    ('Greek Geodetic Reference System 1987', 'RF', [
        ('GRX', 'Greece'),
    ]),
    ('Gunung Segara', 'BR', [
        ('GSE', 'Kalimantan (Indonesia)'),
    ]),
    ('Guam 1963', 'CC', [
        ('GUA', 'Guam'),
    ]),
    ('Herat North', 'IN', [
        ('HEN', 'Afghanistan'),
    ]),
    ('Hermannskogel', 'BR', [
        ('HER', 'Yugoslavia (Prior to 1990), Slovenia, Croatia, Bosnia and Herzegovina, Serbia)'),
    ]),
    ('Provisional South Chilean 1963', 'IN', [
        ('HIT', 'Chile (near 53°S)'),
    ]),
    ('Hjorsey 1955', 'IN', [
        ('HJO', 'Iceland'),
    ]),
    ('Hong Kong 1963', 'IN', [
        ('HKD', 'Hong Kong'),
    ]),
    ('Hu-Tzu-Shan', 'IN', [
        ('HTN', 'Taiwan'),
    ]),
    ('Hungarian Datum 1972', 'RF', [
        ('HUY', 'Hungary'),
    ]),
    ('Bellevue (IGN)', 'IN', [
        ('IBE', 'Efate and Erromango Islands'),
    ]),
    ('Indonesian 1974', 'ID', [
        ('IDN', 'Indonesia'),
    ]),
    ('Indian', 'EA', [
        ('IND-B', 'Bangladesh'),
    ]),
    ('Indian', 'EC', [
        ('IND-I', 'India, Nepal'),
    ]),
    ('Indian', 'EF', [
        ('IND-P', 'Pakistan'),
    ]),
    ('Indian 1954', 'EA', [
        ('INF-A', 'Thailand'),
    ]),
    ('Indian 1960', 'EA', [
        ('ING-A', 'Vietnam (near 16°N)'),
        ('ING-B', 'Con Son Island (Vietnam)'),
    ]),
    ('Indian 1975', 'EA', [
        ('INH-A', 'Thailand'),
        ('INH-A1', 'Thailand'),
    ]),
    ('Ireland 1965', 'AM', [
        ('IRL', 'Ireland'),
    ]),
    ('ISTS 061 Astro 1968', 'IN', [
        ('ISG', 'South Georgia Island'),
    ]),
    ('ISTS 073 Astro 1969', 'IN', [
        ('IST', 'Diego Garcia'),
    ]),
    ('Johnson Island 1961', 'IN', [
        ('JOH', 'Johnston Island'),
    ]),
    ('Kandawala', 'EA', [
        ('KAN', 'Sri Lanka'),
    ]),
    ('Kertau 1948', 'EE', [
        ('KEA', 'West Malaysia, Singapore'),
    ]),
    ('Kerguelen Island 1949', 'IN', [
        ('KEG', 'Kerguelen Island'),
    ]),
    ('Korean Geodetic System 1995', 'WE', [
        ('KGS', 'South Korea'),
    ]),
    ('Kartastokoordinaatijärjestelmä', 'IN', [
        ('KKJ', 'Finland'),
    ]),
    ('Kusaie Astro 1951', 'IN', [
        ('KUS', 'Caroline Islands, Fed. States of Micronesia'),
    ]),
    ('L.C. 5 Astro 1961', 'CC', [
        ('LCF', 'Cayman Brac Island'),
    ]),
    ('Leigon', 'CD', [
        ('LEH', 'Ghana'),
    ]),
    ('Liberia 1964', 'CD', [
        ('LIB', 'Liberia'),
    ]),
    ('Lisbon (Castelo di São Jorge) D73', 'IN', [
        ('LIS', 'Portugal'),
    ]),
    ('Luxembourg Reference Frame (LUREF)', 'IN', [
        ('LUX', 'Luxembourg'),
    ]),
    ('Luzon', 'CC', [
        ('LUZ-A', 'Philippines (Excluding Mindanao Island)'),
        ('LUZ-B', 'Mindanao Island (Philippines)'),
    ]),
    ('Fort Desaix', 'IN', [
        ('MAR', 'Martinique'),
    ]),
    ('Massawa', 'BR', [
        ('MAS', 'Eritrea (Ethiopia)'),
    ]),
    ('Merchich', 'CD', [
        ('MER', 'Morocco'),
    ]),
    ('Militärgeographisches Institut (MGI)', 'BR', [
        ('MGI', 'Austria'),
    ]),
    ('Midway Astro 1961', 'IN', [
        ('MID', 'Midway Islands'),
    ]),
    ('Mahe 1971', 'CD', [
        ('MIK', 'Mahe Island'),
    ]),
    ('Minna', 'CD', [
        ('MIN-A', 'Cameroon'),
        ('MIN-B', 'Nigeria'),
    ]),
    ('Rome 1940', 'IN', [
        ('MOD', 'Sardinia (Italy)'),
    ]),
    ('MPoraloko', 'CD', [
        ('MPO', 'Gabon'),
    ]),
    ('Viti Levu 1916', 'CD', [
        ('MVS', 'Viti Levu Island (Fiji Islands)'),
    ]),
    ('Nahrwan', 'CD', [
        ('NAH-A', 'Masirah Island (Oman)'),
        ('NAH-B', 'United Arab Emirates'),
        ('NAH-C', 'Saudi Arabia'),
    ]),
    ('Naparima, BWI', 'IN', [
        ('NAP', 'Trinidad and Tobago'),
    ]),
    ('North American 1983', 'RF', [
        ('NAR-A', 'Alaska (Excluding Aleutian Islands)'),
        ('NAR-B', 'Canada'),
        ('NAR-C', 'CONUS'),
        ('NAR-D', 'Mexico, Central America'),
        ('NAR-E', 'Aleutian Islands'),
        ('NAR-H', 'Hawaii'),
    ]),
    ('North American 1927', 'CC', [
        ('NAS-A', 'Eastern United States (Alabama, Connecticut, Delaware, District of Columbia, Florida, Georgia, Illinois, Indiana, Kentucky, Louisiana, Maine, Maryland, Masschusetts, Michigan, Minnesota, Mississippi, Missouri, New Hampshire, New Jersey, New York, North Carolina, Ohio, Pennsylvania, Rhode Island, South Carolina, Tennessee, Vermont, Virginia, West Virginia, Wisconsin)'),
        ('NAS-B', 'Western United States (Arizona, Arkansas, California, Colorado, Idaho, Iowa, Kansas, Montana, Nebraska, Nevada, New Mexico, North Dakota, Oklahoma, Oregon, South Dakota, Texas, Utah, Washington, Wyoming)'),
        ('NAS-C', 'Mean Solution (CONUS)'),
        ('NAS-D', 'Alaska (Excluding Aleutian Islands)'),
        ('NAS-E', 'Canada Mean Solution (Including Newfoundland)'),
        ('NAS-F', 'Canada (Alberta, British Columbia)'),
        ('NAS-G', 'Canada (Newfoundland, New Brunswick, Nova Scotia, Quebec)'),
        ('NAS-H', 'Canada (Manitoba, Ontario)'),
        ('NAS-I', 'Canada (Northwest Territories, Saskatchewan)'),
        ('NAS-J', 'Canada (Yukon)'),
        ('NAS-L', 'Mexico'),
        ('NAS-N', 'Central America (Belize, Costa Rica, El Salvador, Guatemala, Honduras, Nicaragua)'),
        ('NAS-O', 'Canal Zone'),
        ('NAS-P', 'Caribbean (Antigua Island, Barbados, Barbuda, Caicos Islands, Cuba, Dominican Republic, Grand Cayman, Jamaica, Turks Islands)'),
        ('NAS-Q', 'Bahamas (Excluding San Salvador Island)'),
        ('NAS-R', 'San Salvador Island (Bahamas)'),
        ('NAS-T', 'Cuba'),
        ('NAS-U', 'Greenland (Hayes Peninsula)'),
        ('NAS-V', 'Aleutian Islands East of 180°W'),
        ('NAS-W', 'Aleutian Islands West of 180°W'),
    ]),
    ('Norges Geografiske Oppmailing (NGO 1948)', 'BM', [
        ('NGO', 'Norway'),
    ]),
    ('North Sahara 1959', 'CD', [
        ('NSD', 'Algeria'),
    ]),
    ('Nouvelle Triangulation de la France', 'CG', [
        ('NTF', 'France'),
    ]),
    ('Old Egyptian 1907', 'HE', [
        ('OEG', 'Egypt'),
    ]),
    ('Ordnance Survey of Great Britain 1936', 'AA', [
        ('OGB-A', 'England'),
        ('OGB-B', 'England, Isle of Man, Wales'),
        ('OGB-C', 'Scotland, Shetland Islands'),
        ('OGB-D', 'Wales'),
        ('OGB-M', 'Mean Solution (England, Isle of Man, Scotland, Shetland Islands, Wales)'),
    ]),
    ('Old Hawaiian', 'CC', [
        ('OHA-A', 'Hawaii'),
        ('OHA-B', 'Kauai'),
        ('OHA-C', 'Maui'),
        ('OHA-D', 'Oahu'),
        ('OHA-M', 'Mean Solution'),
    ]),
    ('Old Hawaiian', 'IN', [
        ('OHI-A', 'Hawaii'),
        ('OHI-B', 'Kauai'),
        ('OHI-C', 'Maui'),
        ('OHI-D', 'Oahu'),
        ('OHI-M', 'Mean Solution'),
    ]),
    ('Palestine 1928', 'CF', [
        ('PAL', 'Israel'),
    ]),
    ('Deutsches Hauptdreiecksnetz (DHDN) (Rauenberg/Potsdam)', 'BR', [
        ('PD', 'Germany, Federal States of former West Germany'),
    ]),
    ('Ayabelle Lighthouse', 'CD', [
        ('PHA', 'Djibouti'),
    ]),
    ('Pitcairn Astro 1967', 'IN', [
        ('PIT', 'Pitcairn Island'),
    ]),
    ('Pico de las Nieves', 'IN', [
        ('PLN', 'Canary Islands'),
    ]),
    ('Porto Santo 1936', 'IN', [
        ('POS', 'Porto Santo, Madeira Islands'),
    ]),
    ('Provisional South American 1956', 'IN', [
        ('PRP-A', 'Bolivia'),
        ('PRP-B', 'Chile (Northern Chile, near 19°S)'),
        ('PRP-C', 'Chile (Southern Chile, near 43°S)'),
        ('PRP-D', 'Colombia'),
        ('PRP-E', 'Ecuador'),
        ('PRP-F', 'Guyana'),
        ('PRP-G', 'Peru'),
        ('PRP-H', 'Venezuela'),
        ('PRP-M', 'Mean Solution (Bolivia, Chile, Colombia, Ecuador, Guyana, Peru, Venezuela)'),
    ]),
    ('Point 58', 'CD', [
        ('PTB', 'Mean Solution (Burkina Faso, Niger)'),
    ]),
    ('Pointe Noire 1948', 'CD', [
        ('PTN', 'Congo'),
    ]),
    ('Pulkovo 1942', 'KA', [
        ('PUK', 'Russia'),
    ]),
    ('Puerto Rico', 'CC', [
        ('PUR', 'Puerto Rico, Virgin Islands'),
    ]),
    ('Qatar National', 'IN', [
        ('QAT', 'Qatar'),
    ]),
    ('Qornoq', 'IN', [
        ('QUO', 'South Greenland'),
    ]),
    ('RD', 'BR', [
        ('RD', 'Netherlands'),
    ]),
    ('Bessel (NL.RD)', 'BR', [
        ('RD-OLD', 'Netherlands'),
    ]),
    ('Reunion', 'IN', [
        ('REU', 'Mascarene Islands'),
    ]),
    ('RT90', 'BR', [
        ('RTS', 'Sweden'),
    ]),
    ('Santo (DOS) 1965', 'IN', [
        ('SAE', 'Espirito Santo Island'),
    ]),
    ('South American 1969', 'SA', [
        ('SAN-A', 'Argentina'),
        ('SAN-B', 'Bolivia'),
        ('SAN-C', 'Brazil'),
        ('SAN-D', 'Chile'),
        ('SAN-E', 'Colombia'),
        ('SAN-F', 'Ecuador (excluding Galapagos Islands)'),
        ('SAN-G', 'Guyana'),
        ('SAN-H', 'Paraguay'),
        ('SAN-I', 'Peru'),
        ('SAN-J', 'Ecuador (Baltra, Galapagos Islands)'),
        ('SAN-K', 'Trinidad and Tobago'),
        ('SAN-L', 'Venezuela'),
        ('SAN-M', 'Mean Solution (Argentina, Bolivia, Brazil, Chile, Colombia, Ecuador, Guyana, Paraguay, Peru, Trinidad, Tobago, Venezuela)'),
    ]),
    ('Sao Braz', 'IN', [
        ('SAO', 'Sao Miguel, Santa Maria Islands (Azores)'),
    ]),
    ('Sapper Hill 1943', 'IN', [
        ('SAP', 'East Falkland Island'),
    ]),
    ('Schwarzeck', 'BR', [
        ('SCK', 'Namibia'),
    ]),
    ('Soviet Geodetic System 1985', 'SG', [
        ('SGA', 'Russia'),
    ]),
    ('Soviet Geodetic System 1990 (GLONASS)', 'SN', [
        ('SGB', 'Russia'),
    ]),
    ('Selvagem Grande 1938', 'IN', [
        ('SGM', 'Salvage Islands'),
    ]),
    ('Astro DOS 71/4', 'IN', [
        ('SHB', 'St Helena Island'),
    ]),
    ('SIRGAS (South American Geocentric Reference System)', 'RF', [
        ('SIR', 'South America'),
    ]),
    ('South Asia', 'FA', [
        ('SOA', 'Singapore'),
    ]),
    ('S-42 (Pulkovo 1942)', 'KA', [
        ('SPK-A', 'Hungary'),
        ('SPK-B', 'Poland'),
        ('SPK-C', 'Czechoslovakia'),
        ('SPK-D', 'Latvia'),
        ('SPK-E', 'Kazakhstan'),
        ('SPK-F', 'Albania'),
        ('SPK-G', 'Romania'),
    ]),
    ('Saint Pierre et Miquelon 1950', 'CC', [
        ('SPX', 'Saint Pierre et Miquelon'),
    ]),
    ('Sierra Leone 1960', 'CD', [
        ('SRL', 'Sierra Leone'),
    ]),
    ('Tananarive Observatory 1925', 'IN', [
        ('TAN', 'Madagascar'),
    ]),
    ('Tristan Astro 1968', 'IN', [
        ('TDC', 'Tristan da Cunha'),
    ]),
    ('Timbalai 1948', 'EA', [
        ('TIL', 'Brunei, East Malaysia (Sarawak, Sabah)'),
    ]),
    ('Timbalai 1968', 'EB', [
        ('TIN', 'Brunei, East Malaysia (Sarawak, Sabah)'),
    ]),
    ('Tokyo', 'BR', [
        ('TOY-A', 'Japan'),
        ('TOY-B', 'South Korea'),
        ('TOY-B1', 'South Korea'),
        ('TOY-C', 'Okinawa'),
        ('TOY-M', 'Mean Solution (Japan, Okinawa, South Korea)'),
    ]),
    ('Astro Tern Island (FRIG) 1961', 'IN', [
        ('TRN', 'Tern Island'),
    ]),
    ('Voirol 1874', 'CD', [
        ('VOI', 'Algeria, Tunisia'),
    ]),
    ('Voirol 1960', 'CD', [
        ('VOR', 'Algeria'),
    ]),
    ('Wake Island Astro 1952', 'IN', [
        ('WAK', 'Wake Atoll'),
    ]),
    ('WGS 1972', 'WD', [
        ('WGC', 'World'),
    ]),
    ('WGS 1984', 'WE', [
        ('WGE', 'World'),
    ]),
    ('Yacare', 'IN', [
        ('YAC', 'Uruguay'),
    ]),
    ('Zanderij', 'IN', [
        ('ZAN', 'Suriname'),
    ]),
]

CLASS_2 = {"PD", "RTS", "WGC"}
CLASS_3 = {"ACC", "BD72", "BEK", "BRE", "GDS", "GRX", "HUY", "KKJ", "LIS", "LUX",
           "MAR", "MGI", "NGO", "NTF", "PAL", "SGA", "SGB", "SPX", "TIN"}

# The program's own parameters (published coordinate-frame form: metres, arc
# seconds, ppm): ellipsoid, tX, tY, tZ, rX, rY, rZ, ds. They win over
# 3_param.dat.
PROGRAM_DATUMS = {
    "WGE": ("WE", 0, 0, 0, 0, 0, 0, 0),
    "WGC": ("WD", 0, 0, 4.5, 0, 0, -0.554, 0.219),
    "RD": ("BR", 565.04, 49.91, 465.84, 0.4094, -0.3597, 1.8685, 4.0772),
    "RD-OLD": ("BR", 593.16, 26.15, 478.54, 0, 0, 0, 0),
    "EUR-A": ("IN", -87, -96, -120, 0, 0, 0, 0),
    "NAS-C": ("CC", -8, 160, 176, 0, 0, 0, 0),
    "OGB-M": ("AA", 375, -111, 431, 0, 0, 0, 0),
    "TOY-A": ("BR", -148, 507, 685, 0, 0, 0, 0),
    "KGS": ("WE", 0, 0, 0, 0, 0, 0, 0),
    "NAR-C": ("RF", 0, 0, 0, 0, 0, 0, 0),
    "ACC": ("WO", -199, 32, 322, 0, 0, 0, 0),
    "BD72": ("IN", -99.1, 53.3, -112.5, -0.419, 0.83, -1.885, -1),
    "BEK": ("CG", -465.05, 440.83, 41.4, 3.88771, 11.3482, 27.4139, 15.289),
    "BRE": ("BR", 674.374, 15.056, 405.346, 0, 0, 0, 0),
    "GDS": ("RF", 0, 0, 0, 0, 0, 0, 0),
    "GRX": ("RF", -199.87, 74.79, 246.62, 0, 0, 0, 0),
    "HUY": ("RF", -56.94, 67.91, 19.32, -0.2, -0.32, -0.42, -1.09),
    "KKJ": ("IN", -96.1, -82.4, -121.8, -4.8, -0.35, 1.38, 1.5),
    "LIS": ("IN", -231, 102.6, 26.8, -0.615, 0.198, -0.881, 1.79),
    "LUX": ("IN", -193, 13.7, -39.3, 0.41, 2.933, -2.688, 0.43),
    "MAR": ("IN", 186, 482, 151, 0, 0, 0, 0),
    "MGI": ("BR", 577.3, 90.1, 463.9, -5.137, -1.474, -5.297, 2.42),
    "NGO": ("BM", 278.3, 93, 474.5, -7.889, -0.05, 6.61, 6.21),
    "NTF": ("CG", -168, -60, 320, 0, 0, 0, 0),
    "PAL": ("CF", -223, -70, 271, 0, 0, 0, 0),
    "PD": ("BR", 598.1, 73.7, 418.2, -0.202, -0.045, 2.455, 6.7),
    "RTS": ("BR", 414.1, 41.3, 603.1, 0.855, -2.141, 7.023, 0),
    "SGA": ("SG", 0, 0, 4, 0, 0, -0.6, 0),
    "SGB": ("SN", -1.1, -0.3, -0.9, 0, 0, -0.169, 0),
    "SPX": ("CC", 30, 430, 368, 0, 0, 0, 0),
    "TIN": ("EB", -541.8, 667.65, -63.42, -0.478, -0.24, -4.019, 9.139),
}

EXPECTED_ELLIPSOID_COUNT = 57
EXPECTED_DATUM_COUNT = 251


# --------------------------------------------------------------------------
# Reading the public tables.

def read_ellips(path):
    """ellips.dat: name (30 columns), code, a, b, inverse flattening."""
    table = {}
    for line in path.read_text(encoding="latin-1").splitlines():
        if not line.strip():
            continue
        fields = line[30:].split()
        if len(fields) != 4:
            raise SystemExit(f"{path}: unexpected line {line!r}")
        code, a, _b, inverse_flattening = fields
        table[code] = (line[:30].strip(), float(a), float(inverse_flattening))
    return table


def read_three_param(path):
    """3_param.dat: code "name" ellipsoid dX sX dY sY dZ sZ south north west east."""
    table = {}
    for line in path.read_text(encoding="latin-1").splitlines():
        if not line.strip():
            continue
        parts = line.split('"')
        fields = parts[2].split() if len(parts) == 3 else []
        if len(fields) != 11 or not parts[0].split():
            raise SystemExit(f"{path}: unexpected line {line!r}")
        head, name = parts[0], parts[1]
        table[head.split()[0]] = (name.strip(), fields[0], float(fields[1]),
                                  float(fields[3]), float(fields[5]))
    return table


# --------------------------------------------------------------------------
# Building the rows and reporting every difference.

def build_ellipsoids(ellips, notes):
    rows = []
    for code, name, region, level in ELLIPSOIDS:
        public = ellips.get(code)
        if code in PROGRAM_ELLIPSOIDS:
            a, inverse_flattening = PROGRAM_ELLIPSOIDS[code]
            citation = CIT_TR8350_A if public else CIT_PROGRAM_ELLIPSOID
            if public and (public[1], public[2]) != (a, inverse_flattening):
                citation = CIT_PROGRAM_ELLIPSOID
                notes.append(f"ellipsoid {code}: program a={a!r} 1/f={inverse_flattening!r}, "
                             f"ellips.dat a={public[1]!r} 1/f={public[2]!r}")
        elif public:
            a, inverse_flattening = public[1], public[2]
            citation = CIT_TR8350_A
        else:
            a, inverse_flattening, citation = SUPPLEMENT_ELLIPSOIDS[code]
        rows.append((code, name, region, a, inverse_flattening, citation, level))
    return rows


def datum_class(code):
    if code in CLASS_2:
        return 2
    if code in CLASS_3:
        return 3
    return 1


def datum_citation(code, level):
    if code == "RD-OLD":
        return CIT_UNKNOWN
    if code == "RD":
        return CIT_RD
    if code in ("WGE", "WGC"):
        return CIT_WGS_DEFINITION
    if level == 1:
        return CIT_TR8350_B
    return CIT_NATIONAL


def build_datums(three_param, notes):
    rows = []
    for name, ellipsoid, items in DATUM_GROUPS:
        for code, region in items:
            level = datum_class(code)
            public = three_param.get(code)
            if public and public[1] != ellipsoid:
                notes.append(f"datum {code}: program ellipsoid {ellipsoid}, 3_param.dat {public[1]}")
            if code in PROGRAM_DATUMS:
                own = PROGRAM_DATUMS[code]
                if own[0] != ellipsoid:
                    raise SystemExit(f"datum {code}: ellipsoid {own[0]} in parameters, {ellipsoid} in rows")
                params = tuple(float(v) for v in own[1:])
                if public and (public[1], public[2:]) != (ellipsoid, params[:3]) or public and any(params[3:]):
                    notes.append(f"datum {code}: program {params}, 3_param.dat {public[2:]}")
            elif public:
                params = (public[2], public[3], public[4], 0.0, 0.0, 0.0, 0.0)
            else:
                raise SystemExit(f"datum {code}: no parameters in 3_param.dat")
            rows.append((code, name, region, ellipsoid) + params + (datum_citation(code, level), level))
    return rows


def check_order(rows, what, count):
    codes = [row[0] for row in rows]
    if len(rows) != count:
        raise SystemExit(f"{what}: {len(rows)} rows, expected {count}")
    for previous, current in zip(codes, codes[1:]):
        if not previous.encode("ascii") < current.encode("ascii"):
            raise SystemExit(f"{what}: {previous} before {current} breaks the ascending order")


# --------------------------------------------------------------------------
# Writing C++.

def cpp_text(text):
    """A C++ string literal of the Windows-1252 bytes of `text`; non-ASCII
    bytes, quotes and backslashes as three-digit octal escapes (which never swallow a
    following digit the way hex escapes do)."""
    out = []
    for byte in text.encode("cp1252"):
        if byte < 0x20 or byte >= 0x7F or byte in (0x22, 0x5C):
            out.append(f"\\{byte:03o}")
        else:
            out.append(chr(byte))
    return '"' + "".join(out) + '"'


def cpp_double(value):
    """Shortest text that reads back as the same double."""
    text = repr(float(value))
    if not math.isfinite(value):
        raise SystemExit(f"not finite: {value}")
    return text


HEADER = """\
// GENERATED by tools/make-geodetic-tables.py: do not edit; run the tool.
//
// {what}
// Public source: NIMA TR8350.2, "Department of Defense World Geodetic System
// 1984", 3rd edition, Amendment 1 (NGA), Appendices A and B, as shipped in
// Debian's geotranz package (ellips.dat, 3_param.dat). Rows whose values the
// program defines itself, and ellipsoids TR8350.2 does not list, name their
// source in their citation text.
// Texts are Windows-1252 bytes.
"""


def write_ellipsoids(path, rows):
    lines = [HEADER.format(what="The built-in reference ellipsoids, ascending by packed code."),
             '#include "QvLibC/Geodesy/QvBuiltInEllipsoidRow.h"', "",
             "// code, name, region, semi-major axis (m), inverse flattening, citation, class",
             "const CBuiltInEllipsoidRow kBuiltInEllipsoidRows[kBuiltInEllipsoidCount] = {"]
    for code, name, region, a, inverse_flattening, citation, level in rows:
        lines.append(f"    {{{cpp_text(code)}, {cpp_text(name)}, {cpp_text(region)}, "
                     f"{cpp_double(a)}, {cpp_double(inverse_flattening)},\n"
                     f"     {cpp_text(citation)}, {level}}},")
    lines.append("};")
    path.write_bytes(("\n".join(lines) + "\n").encode("ascii"))


def write_datums(path, rows):
    lines = [HEADER.format(what="The built-in datums, ascending by code (byte order)."),
             '#include "QvLibC/Geodesy/QvBuiltInDatumRow.h"', "",
             "// code, name, region, ellipsoid code, tX, tY, tZ (m), rX, rY, rZ (arc seconds),",
             "// ds (ppm) in the published coordinate-frame form, citation, class",
             "const CBuiltInDatumRow kBuiltInDatumRows[kBuiltInDatumCount] = {"]
    for row in rows:
        code, name, region, ellipsoid = row[:4]
        params = ", ".join(cpp_double(v) for v in row[4:11])
        citation, level = row[11:]
        lines.append(f"    {{{cpp_text(code)}, {cpp_text(name)},\n"
                     f"     {cpp_text(region)},\n"
                     f"     {cpp_text(ellipsoid)}, {params},\n"
                     f"     {cpp_text(citation)}, {level}}},")
    lines.append("};")
    path.write_bytes(("\n".join(lines) + "\n").encode("ascii"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", type=Path, default=Path("/usr/share/geotranz/data"))
    parser.add_argument("--out", type=Path,
                        default=Path(__file__).resolve().parent.parent / "QvLibC" / "Geodesy")
    args = parser.parse_args()

    notes = []
    ellipsoids = build_ellipsoids(read_ellips(args.data / "ellips.dat"), notes)
    datums = build_datums(read_three_param(args.data / "3_param.dat"), notes)
    check_order(ellipsoids, "ellipsoids", EXPECTED_ELLIPSOID_COUNT)
    check_order(datums, "datums", EXPECTED_DATUM_COUNT)
    known = {row[0]: row[6] for row in ellipsoids}
    for row in datums:
        if row[3] not in known or known[row[3]] > row[12]:
            raise SystemExit(f"datum {row[0]}: ellipsoid {row[3]} unknown or of a higher class")

    write_ellipsoids(args.out / "QvBuiltInEllipsoidRows.cpp", ellipsoids)
    write_datums(args.out / "QvBuiltInDatumRows.cpp", datums)
    print("Program values that differ from the public tables (the program's hold):")
    for note in notes:
        print("  " + note)
    return 0


if __name__ == "__main__":
    sys.exit(main())
