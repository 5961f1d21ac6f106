-- Feature toggles of the correction engine, handed to it once at start-up.
-- The program reads this file as data (literals only), never runs it; the
-- engine uses its defaults for toggles that are missing here.
settings = {
  -- Render threads; 0 uses one per processor core.
  RenderThreads = 0,
  -- Edge of a render tile in pixels.
  TileSize = 256,
  -- Previews are rendered from a cached pyramid of halved images.
  PreviewPyramid = true,
}
