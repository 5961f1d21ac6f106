value = {HSLHueSlices = {{Hue = 1, Label = "Red"}, {Hue = -2.5e-3, Label = "\u{E9}t\xC3\xA9"}}}
