<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CSettingsWidget</name>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>B&amp;W</source>
        <translation>B&amp;W</translation>
    </message>
    <message>
        <source>Back to Presets</source>
        <translation>Back to Presets</translation>
    </message>
    <message>
        <source>Randomize %1</source>
        <translation>Randomize %1</translation>
    </message>
    <message>
        <source>Settings push button is on</source>
        <translation>Settings push button is on</translation>
    </message>
    <message>
        <source>Settings push button is off</source>
        <translation>Settings push button is off</translation>
    </message>
    <message>
        <source>Slider value changed</source>
        <translation>Slider value changed</translation>
    </message>
    <message>
        <source>Combobox changed %1</source>
        <translation>Combobox changed %1</translation>
    </message>
    <message>
        <source>Frame outside picture changed</source>
        <translation>Frame outside picture changed</translation>
    </message>
    <message>
        <source>Toning settings changed</source>
        <translation>Toning settings changed</translation>
    </message>
    <message>
        <source>Lightleak side activated</source>
        <translation>Lightleak side activated</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation>Intensity</translation>
    </message>
    <message>
        <source>Grain Size</source>
        <translation>Grain Size</translation>
    </message>
    <message>
        <source>Hight color</source>
        <translation>Hight color</translation>
    </message>
    <message>
        <source>Low color</source>
        <translation>Low color</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Edge Defects</source>
        <translation>Edge Defects</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>Texture</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filters</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>Density</translation>
    </message>
    <message>
        <source>Frame size</source>
        <translation>Frame size</translation>
    </message>
    <message>
        <source>Frame position</source>
        <translation>Frame position</translation>
    </message>
    <message>
        <source>Inside picture</source>
        <translation>Inside picture</translation>
    </message>
    <message>
        <source>Outside picture</source>
        <translation>Outside picture</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Randomize</source>
        <translation>Randomize</translation>
    </message>
    <message>
        <source>Defect</source>
        <translation>Defect</translation>
    </message>
    <message>
        <source>Midpoint</source>
        <translation>Midpoint</translation>
    </message>
    <message>
        <source>Roundness</source>
        <translation>Roundness</translation>
    </message>
    <message>
        <source>Transition</source>
        <translation>Transition</translation>
    </message>
    <message>
        <source>Choose center</source>
        <translation>Choose center</translation>
    </message>
    <message>
        <source>Set creative vignetting center</source>
        <translation>Set creative vignetting center</translation>
    </message>
    <message>
        <source>Radius</source>
        <translation>Radius</translation>
    </message>
    <message>
        <source>Diffusion</source>
        <translation>Diffusion</translation>
    </message>
    <message>
        <source>Set creative blur vignetting center</source>
        <translation>Set creative blur vignetting center</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Highlights</translation>
    </message>
    <message>
        <source>Midtones</source>
        <translation>Midtones</translation>
    </message>
    <message>
        <source>Shadows</source>
        <translation>Shadows</translation>
    </message>
    <message>
        <source>Blacks</source>
        <translation>Blacks</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Vibrancy</source>
        <translation>Vibrancy</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Fine micro-contrast</source>
        <translation>Fine micro-contrast</translation>
    </message>
    <message>
        <source>Micro-contrast</source>
        <translation>Micro-contrast</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>Global</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Noise removal</source>
        <translation>Noise removal</translation>
    </message>
    <message>
        <source>Remove noise</source>
        <translation>Remove noise</translation>
    </message>
    <message>
        <source>Optical corrections</source>
        <translation>Optical corrections</translation>
    </message>
    <message>
        <source>Correct distortion, vignetting and chromatic aberrations</source>
        <translation>Correct distortion, vignetting and chromatic aberrations</translation>
    </message>
    <message>
        <source>Color protection</source>
        <translation>Color protection</translation>
    </message>
    <message>
        <source>Protect saturated color</source>
        <translation>Protect saturated color</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Tint</translation>
    </message>
    <message>
        <source>Pick Color</source>
        <translation>Pick Color</translation>
    </message>
    <message>
        <source>WhiteBalancePreset</source>
        <translation>WhiteBalancePreset</translation>
    </message>
</context>
<context>
    <name>SettingsWidget</name>
    <message>
        <source>Film</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>Film rendering</source>
        <translation>Film rendering</translation>
    </message>
    <message>
        <source>FILM GRAIN</source>
        <translation>FILM GRAIN</translation>
    </message>
    <message>
        <source>TONING</source>
        <translation>TONING</translation>
    </message>
    <message>
        <source>Disable Split Toning Highlights</source>
        <translation>Disable Split Toning Highlights</translation>
    </message>
    <message>
        <source>Disable Split Toning Shadows</source>
        <translation>Disable Split Toning Shadows</translation>
    </message>
    <message>
        <source>Apply to</source>
        <translation>Apply to</translation>
    </message>
    <message>
        <source>Development</source>
        <translation>Development</translation>
    </message>
    <message>
        <source>LIGHT</source>
        <translation>LIGHT</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>COLOR</translation>
    </message>
    <message>
        <source>Luminosity Masks</source>
        <translation>Luminosity Masks</translation>
    </message>
    <message>
        <source>Mask range</source>
        <translation>Mask range</translation>
    </message>
    <message>
        <source>White Balance (RAW)</source>
        <translation>White Balance (RAW)</translation>
    </message>
    <message>
        <source>CONTRAST</source>
        <translation>CONTRAST</translation>
    </message>
    <message>
        <source>White Balance (RGB)</source>
        <translation>White Balance (RGB)</translation>
    </message>
    <message>
        <source>CHANNEL MIXER</source>
        <translation>CHANNEL MIXER</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation>Lightness</translation>
    </message>
    <message>
        <source>TONE CURVE</source>
        <translation>TONE CURVE</translation>
    </message>
    <message>
        <source>Auto settings</source>
        <translation>Auto settings</translation>
    </message>
    <message>
        <source>Graphical effects</source>
        <translation>Graphical effects</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>Texture</translation>
    </message>
    <message>
        <source>Edge Defects</source>
        <translation>Edge Defects</translation>
    </message>
    <message>
        <source>Lens effects</source>
        <translation>Lens effects</translation>
    </message>
    <message>
        <source>FILTER</source>
        <translation>FILTER</translation>
    </message>
    <message>
        <source>CREATIVE VIGNETTING</source>
        <translation>CREATIVE VIGNETTING</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>Add preset</source>
        <translation>Add preset</translation>
    </message>
    <message>
        <source>Reset To Default</source>
        <translation>Reset To Default</translation>
    </message>
</context>
</TS>
