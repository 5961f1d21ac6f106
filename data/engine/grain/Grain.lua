-- Grain, grain-format and colour-filter source data. The build expands it
-- into lsn.gpa next to the program (see data/engine/README.md for every field).
--
-- rms:       diffuse RMS granularity x 1000 of the film (density fluctuation
--            seen through a 48 um aperture at density 1.0); the published
--            figure where the maker gives one, else an estimate in line with
--            the film's speed and reputation.
-- size:      mean diameter of a grain clump on the film, micrometres.
-- roughness: 0 = smooth, even dye clouds; 1 = coarse, clumped silver grain.
-- response:  name of a shape in GrainResponses, or nine numbers.
-- chroma:    colour films only; share of the grain that differs per layer.
-- channels:  relative grain of the red, green and blue layers (the fast
--            blue-sensitive layer of a colour film is the grainiest).

GrainResponses = {
    -- relative grain strength at picture lightness 0, 1/8, ..., 1
    negative     = { 0.55, 0.8, 0.95, 1.0, 0.97, 0.88, 0.72, 0.52, 0.3 },
    slide        = { 0.3, 0.55, 0.82, 1.0, 1.0, 0.9, 0.7, 0.45, 0.2 },
    silver       = { 0.5, 0.78, 0.95, 1.0, 0.96, 0.86, 0.7, 0.5, 0.28 },
    pushed       = { 0.85, 1.0, 1.0, 0.95, 0.86, 0.76, 0.62, 0.46, 0.28 },
    chromogenic  = { 0.62, 0.88, 1.0, 0.98, 0.88, 0.72, 0.52, 0.34, 0.16 },
    instant      = { 0.45, 0.7, 0.9, 1.0, 0.96, 0.86, 0.72, 0.55, 0.35 },
    reversal     = { 0.25, 0.5, 0.78, 0.96, 1.0, 0.94, 0.76, 0.5, 0.24 },
}

GrainFilms = {
    -- grain of the picture's own rendering (also used for the generic looks
    -- that bring no grain of their own)
    Original = { name = "Original", kind = "color", rms = 10, size = 11, roughness = 0.35, response = "negative", chroma = 0.2, channels = { 1.0, 0.95, 1.1 } },

    -- colour slide films
    FujiAstia100 = { name = "Fujifilm Astia 100F", kind = "color", rms = 7, size = 9, roughness = 0.22, response = "slide", chroma = 0.3, channels = { 0.95, 0.9, 1.15 } },
    FujiProvia100 = { name = "Fujifilm Provia 100F", kind = "color", rms = 8, size = 9, roughness = 0.24, response = "slide", chroma = 0.3, channels = { 0.95, 0.9, 1.15 } },
    FujiProvia400XRXP = { name = "Fujifilm Provia 400X", kind = "color", rms = 11, size = 12, roughness = 0.34, response = "slide", chroma = 0.35, channels = { 0.95, 0.92, 1.2 } },
    FujiSuperia200E6 = { name = "Cross processed - Fujifilm Superia 200", kind = "color", rms = 14, size = 13, roughness = 0.46, response = "slide", chroma = 0.45, channels = { 0.9, 1.0, 1.3 } },
    FujiVelvia50 = { name = "Fujifilm Velvia 50", kind = "color", rms = 9, size = 8, roughness = 0.26, response = "slide", chroma = 0.35, channels = { 0.95, 0.92, 1.15 } },
    FujiInstax210 = { name = "Fujifilm Instax", kind = "color", rms = 10, size = 11, roughness = 0.3, response = "instant", chroma = 0.3, channels = { 1.0, 0.95, 1.1 } },
    KodakE100GXEktachrome100 = { name = "Kodak E-100 GX Ektachrome 100", kind = "color", rms = 8, size = 9, roughness = 0.25, response = "slide", chroma = 0.3, channels = { 0.95, 0.9, 1.15 } },
    KodakEkta100VS = { name = "Kodak Ektachrome 100 VS", kind = "color", rms = 8, size = 9, roughness = 0.28, response = "slide", chroma = 0.35, channels = { 0.95, 0.92, 1.18 } },
    KodakKodachrome25 = { name = "Kodak Kodachrome 25", kind = "color", rms = 9, size = 8, roughness = 0.36, response = "slide", chroma = 0.25, channels = { 0.95, 0.95, 1.1 } },
    KodakKodachrome64 = { name = "Kodak Kodachrome 64", kind = "color", rms = 10, size = 9, roughness = 0.4, response = "slide", chroma = 0.25, channels = { 0.95, 0.95, 1.12 } },
    KodakKodachrome200 = { name = "Kodak Kodachrome 200", kind = "color", rms = 16, size = 13, roughness = 0.5, response = "slide", chroma = 0.3, channels = { 0.95, 0.95, 1.15 } },
    PolaroidPolachrome = { name = "Polaroid Polachrome", kind = "color", rms = 18, size = 16, roughness = 0.55, response = "instant", chroma = 0.5, channels = { 1.0, 1.0, 1.0 } },
    ImpossiblePX600SilverShade = { name = "Impossible PX 600 Silver Shade", kind = "mono", rms = 14, size = 14, roughness = 0.5, response = "instant" },
    FujiFP100c = { name = "Fujifilm FP 100C", kind = "color", rms = 11, size = 12, roughness = 0.34, response = "instant", chroma = 0.35, channels = { 1.0, 0.95, 1.12 } },
    FujiProvia400F = { name = "Fujifilm Provia 400F", kind = "color", rms = 10, size = 11, roughness = 0.31, response = "slide", chroma = 0.32, channels = { 0.95, 0.92, 1.18 } },
    AgfaPrecisa100 = { name = "Agfa Precisa 100", kind = "color", rms = 10, size = 10, roughness = 0.36, response = "slide", chroma = 0.35, channels = { 0.95, 0.95, 1.15 } },
    FujiSensia100 = { name = "Fujifilm Sensia 100", kind = "color", rms = 9, size = 10, roughness = 0.3, response = "slide", chroma = 0.32, channels = { 0.95, 0.9, 1.15 } },
    LomoXProSlide200 = { name = "Lomography X-Pro Slide 200", kind = "color", rms = 13, size = 12, roughness = 0.45, response = "slide", chroma = 0.45, channels = { 0.9, 1.0, 1.25 } },
    KodakElitechrome200 = { name = "Kodak Elite Chrome 200", kind = "color", rms = 11, size = 11, roughness = 0.35, response = "slide", chroma = 0.33, channels = { 0.95, 0.92, 1.18 } },
    KodakElitechrome400 = { name = "Kodak Elite Chrome 400", kind = "color", rms = 15, size = 13, roughness = 0.44, response = "slide", chroma = 0.38, channels = { 0.95, 0.92, 1.2 } },
    KodakEliteExtraColour100 = { name = "Kodak Elite ExtraColor 100", kind = "color", rms = 9, size = 10, roughness = 0.29, response = "slide", chroma = 0.35, channels = { 0.95, 0.92, 1.15 } },
    Polaroid669 = { name = "Polaroid 669", kind = "color", rms = 13, size = 13, roughness = 0.44, response = "instant", chroma = 0.4, channels = { 1.0, 0.95, 1.15 } },
    Polaroid690 = { name = "Polaroid 690", kind = "color", rms = 12, size = 13, roughness = 0.4, response = "instant", chroma = 0.38, channels = { 1.05, 0.95, 1.1 } },
    KodakEIR = { name = "Kodak EIR", kind = "color", rms = 17, size = 14, roughness = 0.5, response = "slide", chroma = 0.5, channels = { 1.15, 1.0, 1.0 } },

    -- colour negative films
    AdoxColorImplosion = { name = "Adox Color Implosion", kind = "color", rms = 20, size = 17, roughness = 0.7, response = "negative", chroma = 0.55, channels = { 1.1, 1.0, 1.2 } },
    AgfaUltraColor100 = { name = "Agfa Ultra Color 100", kind = "color", rms = 9, size = 10, roughness = 0.34, response = "negative", chroma = 0.3, channels = { 1.0, 0.92, 1.15 } },
    AgfaVista200 = { name = "Agfa Vista 200", kind = "color", rms = 12, size = 12, roughness = 0.4, response = "negative", chroma = 0.32, channels = { 1.0, 0.95, 1.15 } },
    FujiSuperia200 = { name = "Fujifilm Superia 200", kind = "color", rms = 11, size = 11, roughness = 0.4, response = "negative", chroma = 0.3, channels = { 0.95, 1.0, 1.15 } },
    FujiSuperiaXtra800 = { name = "Fujifilm Superia X-Tra 800", kind = "color", rms = 17, size = 15, roughness = 0.55, response = "pushed", chroma = 0.4, channels = { 0.95, 1.0, 1.25 } },
    KodakElite100C41 = { name = "Cross processed - Kodak Elite 100", kind = "color", rms = 13, size = 12, roughness = 0.45, response = "negative", chroma = 0.45, channels = { 1.0, 1.0, 1.3 } },
    KodakEktar100 = { name = "Kodak Ektar 100", kind = "color", rms = 7, size = 8, roughness = 0.24, response = "negative", chroma = 0.28, channels = { 1.0, 0.9, 1.12 } },
    KodakPortra160NC = { name = "Kodak Portra 160 NC", kind = "color", rms = 8, size = 9, roughness = 0.28, response = "negative", chroma = 0.25, channels = { 1.0, 0.9, 1.12 } },
    NegativeCineStillRedrum200 = { name = "Cinestill Redrum 200", kind = "color", rms = 14, size = 13, roughness = 0.5, response = "negative", chroma = 0.3, channels = { 1.2, 1.0, 0.9 } },
    NegativeLomoChromeMetropolis100400 = { name = "2021 LomoChrome Metropolis 100-400", kind = "color", rms = 15, size = 14, roughness = 0.52, response = "negative", chroma = 0.35, channels = { 1.0, 1.0, 1.2 } },
    NegativeLomoGraphyRedScaleXR50200 = { name = "Lomography Redscale XR ISO 50-200", kind = "color", rms = 16, size = 15, roughness = 0.56, response = "negative", chroma = 0.3, channels = { 1.25, 1.0, 0.9 } },
    FujiSuperiaReala100 = { name = "Fujifilm Superia Reala 100", kind = "color", rms = 8, size = 9, roughness = 0.3, response = "negative", chroma = 0.27, channels = { 0.95, 0.92, 1.12 } },
    FujiSuperiaHG1600 = { name = "Fujifilm Superia HG 1600", kind = "color", rms = 20, size = 17, roughness = 0.6, response = "pushed", chroma = 0.45, channels = { 0.95, 1.0, 1.3 } },
    LomoRedScale100 = { name = "Lomography Redscale 100", kind = "color", rms = 14, size = 13, roughness = 0.5, response = "negative", chroma = 0.28, channels = { 1.3, 1.0, 0.9 } },
    KodakEliteColor200 = { name = "Kodak Elite Color 200", kind = "color", rms = 12, size = 12, roughness = 0.41, response = "negative", chroma = 0.33, channels = { 1.0, 0.95, 1.15 } },
    KodakEliteColor400 = { name = "Kodak Elite Color 400", kind = "color", rms = 14, size = 13, roughness = 0.46, response = "negative", chroma = 0.36, channels = { 1.0, 0.95, 1.2 } },
    KodakPortra160VC = { name = "Kodak Portra 160 VC", kind = "color", rms = 9, size = 9, roughness = 0.31, response = "negative", chroma = 0.28, channels = { 1.0, 0.9, 1.12 } },
    KodakPortra400 = { name = "Kodak Portra 400", kind = "color", rms = 11, size = 11, roughness = 0.35, response = "negative", chroma = 0.28, channels = { 1.0, 0.92, 1.15 } },
    FujiPro400H = { name = "Fujifilm Pro 400H", kind = "color", rms = 10, size = 10, roughness = 0.32, response = "negative", chroma = 0.3, channels = { 0.95, 0.95, 1.15 } },
    FujiSuperiaXtra400 = { name = "Fujifilm Superia X-Tra 400", kind = "color", rms = 14, size = 13, roughness = 0.46, response = "negative", chroma = 0.35, channels = { 0.95, 1.0, 1.2 } },

    -- black-and-white films
    AgfaAPX25 = { name = "Agfa APX 25", kind = "mono", rms = 7, size = 7, roughness = 0.32, response = "silver" },
    AgfaScala200x = { name = "Agfa Scala 200x", kind = "mono", rms = 12, size = 12, roughness = 0.5, response = "reversal" },
    AdoxCHS100II = { name = "Adox CHS 100 II", kind = "mono", rms = 11, size = 11, roughness = 0.56, response = "silver" },
    FujiNeopanAcros100 = { name = "Fujifilm Neopan Acros 100", kind = "mono", rms = 7, size = 7, roughness = 0.28, response = "silver" },
    IllfordDelta400 = { name = "Ilford Delta 400", kind = "mono", rms = 11, size = 11, roughness = 0.4, response = "silver" },
    IlfordDelta3200 = { name = "Ilford Delta 3200", kind = "mono", rms = 22, size = 19, roughness = 0.6, response = "pushed" },
    IllfordHP5Plus400 = { name = "Ilford HP5 Plus 400", kind = "mono", rms = 15, size = 15, roughness = 0.66, response = "silver" },
    IllfordXP2 = { name = "Ilford XP2", kind = "mono", rms = 8, size = 10, roughness = 0.14, response = "chromogenic" },
    IllfordPanFPlus50 = { name = "Ilford Pan F Plus 50", kind = "mono", rms = 6, size = 6, roughness = 0.36, response = "silver" },
    KodakBW400CN = { name = "Kodak BW 400 CN", kind = "mono", rms = 9, size = 11, roughness = 0.16, response = "chromogenic" },
    KodakHIE = { name = "Kodak HIE (High Speed Infrared)", kind = "mono", rms = 22, size = 18, roughness = 0.72, response = "silver" },
    KodakTmax100 = { name = "Kodak T-Max 100", kind = "mono", rms = 8, size = 8, roughness = 0.3, response = "silver" },
    KodakTmax400 = { name = "Kodak T-Max 400", kind = "mono", rms = 10, size = 10, roughness = 0.35, response = "silver" },
    KodakTMax3200 = { name = "Kodak T-Max 3200", kind = "mono", rms = 20, size = 18, roughness = 0.55, response = "pushed" },
    KodakTriX400 = { name = "Kodak Tri-X 400", kind = "mono", rms = 17, size = 15, roughness = 0.7, response = "silver" },
    FomaPan100 = { name = "Foma Fomapan 100 Classic", kind = "mono", rms = 11, size = 11, roughness = 0.54, response = "silver" },
    FomaPan200Creative = { name = "Foma Fomapan 200 Creative", kind = "mono", rms = 13, size = 12, roughness = 0.55, response = "silver" },
    FomaPan400 = { name = "Foma Fomapan 400 Action", kind = "mono", rms = 17, size = 15, roughness = 0.72, response = "silver" },
    IlfordPan100 = { name = "Ilford Pan 100", kind = "mono", rms = 10, size = 10, roughness = 0.5, response = "silver" },
    NegativeLomoGraphyBerlinKino400BW = { name = "Lomography Berlin Kino B&W 400", kind = "mono", rms = 18, size = 15, roughness = 0.7, response = "silver" },
    NegativeLomoGraphyEarlGrey100 = { name = "Lomography Earl Grey B&W 100", kind = "mono", rms = 12, size = 11, roughness = 0.55, response = "silver" },
    Polaroid664 = { name = "Polaroid 664", kind = "mono", rms = 9, size = 10, roughness = 0.35, response = "instant" },
    FujiNeopan1600 = { name = "Fujifilm Neopan 1600", kind = "mono", rms = 19, size = 17, roughness = 0.64, response = "pushed" },
    IlfordDelta100 = { name = "Ilford Delta 100", kind = "mono", rms = 8, size = 8, roughness = 0.3, response = "silver" },
    IlfordFP4Plus125 = { name = "Ilford FP4 Plus 125", kind = "mono", rms = 10, size = 10, roughness = 0.52, response = "silver" },
    IllfordHPS800 = { name = "Ilford HPS 800", kind = "mono", rms = 18, size = 16, roughness = 0.7, response = "pushed" },
    KodakHIEFiltre = { name = "Kodak HIE filtered (High Speed Infrared)", kind = "mono", rms = 23, size = 18, roughness = 0.74, response = "silver" },
    Rollei100Tonal = { name = "Rollei Retro 100 Tonal", kind = "mono", rms = 9, size = 9, roughness = 0.42, response = "silver" },
    RolleiRetro80S = { name = "Rollei Retro 80s", kind = "mono", rms = 9, size = 9, roughness = 0.46, response = "silver" },
    RolleiOrtho25 = { name = "Rollei Ortho 25", kind = "mono", rms = 6, size = 6, roughness = 0.3, response = "silver" },
    AgfaAPX100 = { name = "Agfa APX 100", kind = "mono", rms = 10, size = 10, roughness = 0.5, response = "silver" },
    Polaroid667 = { name = "Polaroid 667", kind = "mono", rms = 14, size = 13, roughness = 0.45, response = "instant" },
    Polaroid672 = { name = "Polaroid 672", kind = "mono", rms = 11, size = 11, roughness = 0.4, response = "instant" },
    AdoxCMS20 = { name = "Adox CMS 20", kind = "mono", rms = 4, size = 5, roughness = 0.2, response = "silver" },
    AdoxSilvermax21 = { name = "Adox Silvermax 21", kind = "mono", rms = 8, size = 8, roughness = 0.4, response = "silver" },
    BerggerBRF400Plus = { name = "Bergger BRF 400 Plus", kind = "mono", rms = 17, size = 16, roughness = 0.76, response = "silver" },
    FomaPan100R = { name = "Foma Fomapan 100R", kind = "mono", rms = 11, size = 11, roughness = 0.5, response = "reversal" },
    IlfordPan400 = { name = "Ilford Pan 400", kind = "mono", rms = 16, size = 15, roughness = 0.65, response = "silver" },
    RolleiIR400 = { name = "Rollei IR 400", kind = "mono", rms = 16, size = 14, roughness = 0.6, response = "silver" },
    FujiNeopan400 = { name = "Fujifilm Neopan 400", kind = "mono", rms = 12, size = 12, roughness = 0.45, response = "silver" },
}

GrainFormats = {
    -- the film frame the grain is scaled to: a picture's long side stands for
    -- the frame's long side
    ["24x36"] = { name = "24x36", longSideMm = 36, shortSideMm = 24 },
    Medium = { name = "Medium format", longSideMm = 70, shortSideMm = 56 },
    Large = { name = "Large format", longSideMm = 127, shortSideMm = 102 },
    Custom = { name = "Custom format", longSideMm = 36, shortSideMm = 24, custom = true },
}

ColorFilters = {
    -- transmission of a lens filter in front of a black-and-white film, per
    -- linear red, green and blue; Wratten-like where a photographic filter
    -- of that colour exists
    CoolTone = { name = "Cool tone", transmission = { 0.74, 0.9, 1.0 } },
    Blue = { name = "Blue", transmission = { 0.08, 0.28, 1.0 } },
    Green = { name = "Green", transmission = { 0.32, 1.0, 0.42 } },
    Yellow = { name = "Yellow", transmission = { 1.0, 0.93, 0.34 } },
    Orange = { name = "Orange", transmission = { 1.0, 0.58, 0.08 } },
    DarkOrange = { name = "Deep orange", transmission = { 1.0, 0.42, 0.04 } },
    Red = { name = "Red", transmission = { 1.0, 0.1, 0.02 } },
    WarmTone = { name = "Warm tone", transmission = { 1.0, 0.87, 0.68 } },
    BrightCyan = { name = "Bright cyan", transmission = { 0.3, 1.0, 0.95 } },
    BrightOrange = { name = "Bright orange", transmission = { 1.0, 0.72, 0.22 } },
    Brown = { name = "Brown", transmission = { 0.9, 0.6, 0.38 } },
    Cyan = { name = "Cyan", transmission = { 0.1, 0.78, 0.9 } },
    LightOrange = { name = "Light orange", transmission = { 1.0, 0.82, 0.5 } },
    Magenta = { name = "Magenta", transmission = { 1.0, 0.14, 0.88 } },
    Mauve = { name = "Mauve", transmission = { 0.82, 0.52, 1.0 } },
    Pink = { name = "Pink", transmission = { 1.0, 0.66, 0.78 } },
    Purple = { name = "Purple", transmission = { 0.6, 0.08, 1.0 } },
    PurplishBlue = { name = "Purplish blue", transmission = { 0.3, 0.14, 1.0 } },
}
