initial = {A = 1, B = {[0] = "array"}}
result = {C = 0x1F, D = {[0] = "bytes", "00ff"}, E = 0/0, F = -1e999, ["odd key"] = [[long
string]]}
