import { Outline } from '../outline/index.js';

// The configuration outlines the host mirrors to "searches.quillet" and "tags.quillet".
// Saved searches: one item per search, body = label, "data-search" = query.
// Tags: one item per configured tag, text "@name". Both start empty.
export const searchesConfigurationOutline = new Outline();
export const tagsConfigurationOutline = new Outline();
