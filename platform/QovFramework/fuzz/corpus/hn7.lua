settings = {
  -- toggles
  EnableA = true,
  Level = 3,
  Name = "x\n\"y\"",
}
