// Archive catalogs and resource loading.
