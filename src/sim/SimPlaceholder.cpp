namespace velto::sim {}
