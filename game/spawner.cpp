// The obstacle spawner.
