<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CFilmSearchEdit</name>
    <message>
        <source>Reset search</source>
        <translation>Reset search</translation>
    </message>
</context>
<context>
    <name>CFilmsUniversalFilter</name>
    <message>
        <source>Favorites</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>New preset</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Time Machine</source>
        <translation>Time Machine</translation>
    </message>
    <message>
        <source>Favorite first</source>
        <translation>Favorites first</translation>
    </message>
    <message>
        <source>Alphabetical</source>
        <translation>Alphabetical order</translation>
    </message>
    <message>
        <source>By type</source>
        <translation>By type</translation>
    </message>
    <message>
        <source>Legacy films</source>
        <translation>Legacy films</translation>
    </message>
    <message>
        <source>Negative films</source>
        <translation>Negative films</translation>
    </message>
    <message>
        <source>Slides films</source>
        <translation>Slides films</translation>
    </message>
    <message>
        <source>Designer presets</source>
        <translation>Designer presets</translation>
    </message>
    <message>
        <source>DIGITAL FILM</source>
        <translation>Digital Films</translation>
    </message>
    <message>
        <source>CINEMATIC LOOK FILM</source>
        <translation>Cinematic Films</translation>
    </message>
    <message>
        <source>My presets</source>
        <translation>My presets</translation>
    </message>
    <message>
        <source>Legacy</source>
        <translation>Legacy</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Legacy &gt; Negative films</source>
        <translation>Legacy &gt; Negative films</translation>
    </message>
    <message>
        <source>Legacy &gt; Slides films</source>
        <translation>Legacy &gt; Slides films</translation>
    </message>
</context>
<context>
    <name>CFilmsUniversalFilterSelection</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>All Presets</source>
        <translation>All presets</translation>
    </message>
    <message>
        <source>Filtered by</source>
        <translation>Filtered by</translation>
    </message>
    <message>
        <source>Name: &quot;%1&quot;</source>
        <translation>Name: &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>FilmDelegate</name>
    <message>
        <source>Remove this preset from favorites</source>
        <translation>Remove this preset from favorites</translation>
    </message>
    <message>
        <source>Mark this preset as favorite</source>
        <translation>Mark this preset as favorite</translation>
    </message>
    <message>
        <source>Show info</source>
        <translation>Show info</translation>
    </message>
</context>
<context>
    <name>FilmModel</name>
    <message>
        <source>New preset</source>
        <translation>New preset</translation>
    </message>
    <message>
        <source>New preset localized list</source>
        <translation>New preset,Nouveau préréglage,Neue Vorgabe</translation>
    </message>
</context>
<context>
    <name>FilmTags</name>
    <message>
        <source>Favorite</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Designer</source>
        <translation>Designer</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>B&amp;W</source>
        <translation>Black &amp; White</translation>
    </message>
    <message>
        <source>Negative</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>Slide</source>
        <translation>Slide</translation>
    </message>
    <message>
        <source>Digital</source>
        <translation>Digital</translation>
    </message>
    <message>
        <source>Cinematic</source>
        <translation>Cinematic</translation>
    </message>
    <message>
        <source>Toned</source>
        <translation>Toned</translation>
    </message>
    <message>
        <source>Vignette</source>
        <translation>Vignette</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Grain</source>
        <translation>Grain</translation>
    </message>
    <message>
        <source>TimeMachine</source>
        <translation>Time Machine</translation>
    </message>
</context>
<context>
    <name>FilmView</name>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Update with current settings</source>
        <translation>Update with current settings</translation>
    </message>
    <message>
        <source>Remove from favorites</source>
        <translation>Remove from favorites</translation>
    </message>
    <message>
        <source>Add to favorites</source>
        <translation>Add to favorites</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>No matching preset</source>
        <translation>No matching preset</translation>
    </message>
    <message>
        <source>No favorite preset is currently defined.%1Use the star button to mark your favorite presets.</source>
        <translation>No favorite preset is currently defined.%1Use the star button to mark your favorite presets.</translation>
    </message>
    <message>
        <source>No custom preset is currently defined.%1You can save settings at any time in a custom preset in order to reuse them later.</source>
        <translation>No custom preset is currently defined.%1You can save settings at any time in a custom preset in order to reuse them later.</translation>
    </message>
</context>
</TS>
