// Settings: filled in with the _CONFIG.OVD reader.
